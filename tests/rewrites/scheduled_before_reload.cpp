// kinds:
// flags: -fschedule-insns
// Instructions scheduled before register allocation: the starting zero may be spilled across the first call.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
