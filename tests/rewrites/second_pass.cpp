// kinds: MoreThanOnePass
// A second full pass after the first, into the same sum.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i)
            acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
