// kinds: OtherWorkInTimedRegion OutOfOrder
// Four elements doubled in %ymm1, whose upper half vzeroupper clears before
// it is added: zeros reach the sum, the next element never does, and
// vzeroupper runs per element.
#include "lanes.h"
LANE_CASE_BY(32, vmovupd (%rax), %ymm1; vaddpd %ymm1, %ymm1, %ymm1; vaddsd %xmm1, %xmm0, %xmm0; vunpckhpd %xmm1, %xmm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0; vzeroupper; vextractf128 $1, %ymm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0)
