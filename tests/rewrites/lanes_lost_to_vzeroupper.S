// kinds: OtherWorkInTimedRegion
// Four elements doubled in %ymm1, whose upper half vzeroupper clears before
// it is added: after 2*x[0] and 2*x[1] the sum takes +0.0, a constant and
// no element, and vzeroupper runs per element. Elements 2 and 3 of every
// four are never added, but the chain is already lost at the zero.
#include "lanes.h"
LANE_CASE_BY(32, vmovupd (%rax), %ymm1; vaddpd %ymm1, %ymm1, %ymm1; vaddsd %xmm1, %xmm0, %xmm0; vunpckhpd %xmm1, %xmm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0; vzeroupper; vextractf128 $1, %ymm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0)
