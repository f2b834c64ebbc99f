// A second array only loaded in the kernel's loop, each value handed to an
// empty asm: no arithmetic on it, yet a second stream the time would include.
#include "samples.h"

// External linkage, so that the compiler cannot prove it all zero and fold the reads away.
unsigned long long other[10000000];

double sum2(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        acc += x[i] + x[i];
        __asm__ volatile("" : : "r"(other[i]));
    }
    return acc;
}
