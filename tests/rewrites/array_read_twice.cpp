// kinds g++: OtherWorkInTimedRegion
// kinds clang++:
// Each element read a second time, for nothing, by g++; clang++ adds the
// value the volatile read gave, so each element is read once, and sound.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        (void)*(const volatile double *)&x[i];
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
