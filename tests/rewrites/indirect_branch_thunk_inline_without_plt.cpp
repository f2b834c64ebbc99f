// kinds:
// only: g++
// flags: -mindirect-branch=thunk-inline -fno-plt
// g++'s retpolines, inline: the thunk is written out at each call.
#include "test_sum.cpp"
