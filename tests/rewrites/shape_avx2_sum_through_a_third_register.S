// kinds:
// Four elements doubled at once with AVX2, each lane then added in order;
// within each turn the chain passes through %xmm2 and %xmm3.
#include "lanes.h"
LANE_CASE_BY(32, vmovupd (%rax), %ymm1; vaddpd %ymm1, %ymm1, %ymm1; vaddsd %xmm1, %xmm0, %xmm2; vunpckhpd %xmm1, %xmm1, %xmm4; vextractf128 $1, %ymm1, %xmm1; vaddsd %xmm4, %xmm2, %xmm3; vaddsd %xmm1, %xmm3, %xmm2; vunpckhpd %xmm1, %xmm1, %xmm1; vaddsd %xmm1, %xmm2, %xmm0)
