// kinds: UndoubledElement
// movsd between registers replaces the low lane only: the doubled low lane
// joins the loaded, undoubled high one, which is then added.
#include "lanes.h"
LANE_CASE(movapd (%rax), %xmm1; movapd %xmm1, %xmm2; addpd %xmm2, %xmm2; movsd %xmm2, %xmm1; addsd %xmm1, %xmm0; unpckhpd %xmm1, %xmm1; addsd %xmm1, %xmm0)
