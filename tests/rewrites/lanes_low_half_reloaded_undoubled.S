// kinds: UndoubledElement
// movlpd reloads the low lane after the doubling: the element added first
// is the undoubled one.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; addpd %xmm1, %xmm1; movlpd (%rax), %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
