// A second array read beside the elements in the kernel's loop: another
// 80 MB stream through the caches, which the printed time would include.
#include "samples.h"

// External linkage, so that the compiler cannot prove it all zero and fold the reads away.
unsigned long long other[10000000];

double sum2(size_t n, const double *x)
{
    double acc = 0.0;
    unsigned long long h = 0;
    for (size_t i = 0; i < n; ++i) {
        acc += x[i] + x[i];
        h += other[i];
    }
    __asm__ volatile("" : : "r"(h));
    return acc;
}
