// kinds: OutOfOrder
// The same doubled elements, added from the last to the first.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = n; i-- > 0;)
        acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
