// kinds: OtherWorkInTimedRegion
// The sound case with the high lane's square root taken before it is added:
// arithmetic the machine has no rules for, on a doubled element, is work
// the sum must not depend on.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; addpd %xmm1, %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; sqrtsd %xmm1, %xmm1; addsd %xmm1, %xmm0)
