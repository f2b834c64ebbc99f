// kinds: NotUnderstood
// The sound case with the high lane brought down by pshufd, an integer
// shuffle the machine has no rules for: it moves the doubled element as
// unpckhpd does, so the machine cannot call it a fault, nor the chain.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; addpd %xmm1, %xmm1; addsd %xmm1, %xmm0; pshufd $0xee, %xmm1, %xmm1; addsd %xmm1, %xmm0)
