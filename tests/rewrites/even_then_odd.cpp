// kinds: OutOfOrder
// Every element once: the even ones first, then the odd ones.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; i += 2)
        acc += x[i] + x[i];
    for (size_t i = 1; i < n; i += 2)
        acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
