// kinds: OtherWorkInTimedRegion OutOfOrder
// vinsertf128 places the upper pair over the lower one: elements 2 and 3
// are added first, and 0 and 1, loaded, never.
#include "lanes.h"
LANE_CASE_BY(32, vmovupd (%rax), %xmm1; vinsertf128 $0, 16(%rax), %ymm1, %ymm1; vaddpd %ymm1, %ymm1, %ymm1; vaddsd %xmm1, %xmm0, %xmm0; vunpckhpd %xmm1, %xmm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0; vextractf128 $1, %ymm1, %xmm1; vaddsd %xmm1, %xmm0, %xmm0; vunpckhpd %xmm1, %xmm1, %xmm1; vaddsd %xmm1, %xmm0, %xmm0)
