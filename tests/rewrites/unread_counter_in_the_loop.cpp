// kinds: IntegerWork
// A second counter stepped by a constant per element and read by nothing:
// it walks like the index, but no load, compare or later code needs it.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    size_t counter = 0;
    for (size_t i = 0; i < n; ++i) {
        __asm__ volatile("" : "+r"(counter));
        counter += 3;
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
