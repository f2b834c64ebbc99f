// kinds:
// only: g++
// flags: -mfunction-return=thunk -fcf-protection=none
// Every return goes through a thunk (g++ only: clang++ has no such option).
#include "test_sum.cpp"
