// kinds: IntegerWork
// A copy of the index stepped twenty times per element and never read:
// each step is a constant stride, as the real walk is, and together they
// make the pass about three times slower.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        size_t copy = i;
        __asm__ volatile(".rept 20\n"
                         "lea 8(%0), %0\n"
                         ".endr"
                         : "+r"(copy));
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
