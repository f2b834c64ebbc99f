// kinds:
// only: clang++
// flags: -funroll-loops -mllvm -unroll-count=16
// clang's deep unroll: sixteen elements a block, a bound for each kept in a
// register or, past the registers, compared from the stack, and the sum
// handed back by a register copy to where the block starts.
#include "test_sum.cpp"
