// kinds: OutOfOrder
// Every second element only.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; i += 2)
        acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
