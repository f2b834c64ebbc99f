// kinds:
// only: g++
// flags: -mfunction-return=thunk -fcf-protection=none
// Every return goes through a thunk (g++ only: clang++ has no such option).
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
