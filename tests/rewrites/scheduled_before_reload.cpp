// kinds:
// flags: -fschedule-insns
// only: g++
// Instructions scheduled before register allocation, the starting zero
// spilled across the first call (g++ only: clang++ has no such pass).
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
