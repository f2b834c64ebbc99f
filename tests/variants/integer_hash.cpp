// An integer hash computed beside the sum in the kernel's loop, kept alive
// by an empty asm: work the printed time would include, so it must be refused.
#include "samples.h"

double sum2(size_t n, const double *x)
{
    double acc = 0.0;
    unsigned long long h = 0;
    for (size_t i = 0; i < n; ++i) {
        acc += x[i] + x[i];
        h = (h ^ i) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    __asm__ volatile("" : : "r"(h));
    return acc;
}
