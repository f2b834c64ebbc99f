// kinds: OutOfOrder
// Two elements loaded and doubled, one added: the next iteration skips one.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; addpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
