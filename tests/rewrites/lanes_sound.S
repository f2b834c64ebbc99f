// kinds:
// Both lanes doubled, the low one added, then the high one brought down.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; addpd %xmm1, %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
