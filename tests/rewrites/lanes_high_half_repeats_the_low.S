// kinds: OutOfOrder
// movhpd loads the low lane's element again into the high lane: each
// element is added twice and every other one never.
#include "lanes.h"
LANE_CASE(movsd (%rax), %xmm1; movhpd (%rax), %xmm1; addpd %xmm1, %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
