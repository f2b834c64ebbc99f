// kinds:
// only: g++
// flags: -mindirect-branch=thunk -fno-plt
// g++'s retpolines, out of line: each import called through its GOT slot
// by way of __x86_indirect_thunk_REG.
#include "test_sum.cpp"
