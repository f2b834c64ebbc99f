// kinds: UndoubledElement
// The elements added as they are.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
