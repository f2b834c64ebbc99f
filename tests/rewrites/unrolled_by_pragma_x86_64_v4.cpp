// kinds:
// only: g++
// flags: -march=x86-64-v4
// The kernel under `#pragma GCC unroll 8`, as g++ -O2 builds it: one pointer
// walked by eight vectors a step with an add in the accumulator's short form
// (48 05 imm32, %rax named by the instruction, not its operands), and the
// loads at negative offsets from it.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
#pragma GCC unroll 8
    for (size_t i = 0; i < n; ++i)
        acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
