// kinds: OtherWorkInTimedRegion
// The stack pointer moved down and back at every step.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        __asm__ volatile("sub $16, %%rsp\n\tadd $16, %%rsp" ::: "memory");
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
