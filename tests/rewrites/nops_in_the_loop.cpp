// kinds: OtherWorkInTimedRegion
// A hundred nops per element: each one is padding, and together they make
// the pass about twelve times slower.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        __asm__ volatile(".rept 100\n"
                         "nop\n"
                         ".endr");
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
