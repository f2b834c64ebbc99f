// kinds:
// Two elements loaded a lane at a time (movsd, then movhpd), as older
// tunings load what may not be aligned, both doubled, added in order.
#include "lanes.h"
LANE_CASE(movsd (%rax), %xmm1; movhpd 8(%rax), %xmm1; addpd %xmm1, %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
