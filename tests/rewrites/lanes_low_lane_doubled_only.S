// kinds: UndoubledElement
// A packed load whose low lane alone is doubled: the high one is added as it is.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; addsd %xmm1, %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
