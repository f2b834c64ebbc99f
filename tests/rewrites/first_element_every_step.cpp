// kinds: OutOfOrder LoopThatIsNotTheKernel
// x[0] added at every step: the count is right, the elements are not; the
// doubled x[0] is made once, so the loop loads nothing.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[0] + x[0];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
