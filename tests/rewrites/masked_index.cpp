// kinds: NotUnderstood
// An index masked to the first 2^20 elements: the count is right, the
// elements repeat. The mask is integer work the machine forgets, so the
// address it gives cannot be followed: refused as not understood.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i & 0xfffff] + x[i & 0xfffff];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
