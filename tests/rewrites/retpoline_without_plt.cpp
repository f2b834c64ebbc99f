// kinds:
// only: clang++
// flags: -mretpoline -fno-plt
// Every indirect call through a retpoline, and every import called through
// its GOT slot: the thunk writes clock's address over its own return and
// returns there.
#include "test_sum.cpp"
