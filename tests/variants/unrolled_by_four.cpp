// The program's kernel unrolled by hand, four steps a turn into the one
// accumulator, then the rest one by one: still a single ordered chain.
#include "samples.h"

double sum2(size_t n, const double *x)
{
    double acc = 0.0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        acc += x[i] + x[i];
        acc += x[i + 1] + x[i + 1];
        acc += x[i + 2] + x[i + 2];
        acc += x[i + 3] + x[i + 3];
    }
    for (; i < n; ++i)
        acc += x[i] + x[i];
    return acc;
}
