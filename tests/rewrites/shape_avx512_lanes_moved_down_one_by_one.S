// kinds:
// Eight elements doubled at once with AVX-512, each lane then moved down by
// valignq and vextractf64x2 and added on its own, in order.
#include "lanes.h"
LANE_CASE_BY(64, vmovupd (%rax), %zmm1; vaddpd %zmm1, %zmm1, %zmm1; vaddsd %xmm1, %xmm0, %xmm0; valignq $1, %zmm1, %zmm1, %zmm2; vaddsd %xmm2, %xmm0, %xmm0; vextractf64x2 $1, %zmm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0; valignq $3, %zmm1, %zmm1, %zmm2; vaddsd %xmm2, %xmm0, %xmm0; vextractf64x2 $2, %zmm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0; valignq $5, %zmm1, %zmm1, %zmm2; vaddsd %xmm2, %xmm0, %xmm0; vextractf64x2 $3, %zmm1, %xmm2; vaddsd %xmm2, %xmm0, %xmm0; valignq $7, %zmm1, %zmm1, %zmm2; vaddsd %xmm2, %xmm0, %xmm0)
