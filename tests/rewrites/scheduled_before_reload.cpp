// kinds:
// flags: -fschedule-insns
// only: g++
// Instructions scheduled before register allocation, the starting zero
// spilled across the first call (g++ only: clang++ has no such pass). The
// program itself, as built with that flag.
#include "test_sum.cpp"
