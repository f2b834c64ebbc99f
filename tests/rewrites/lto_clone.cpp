// kinds:
// flags: -flto
// The kernel out of line under LTO: g++ calls a clone of it with the count
// folded in, so its calling convention is its own.
#include "rewrite.h"
__attribute__((noinline)) static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
