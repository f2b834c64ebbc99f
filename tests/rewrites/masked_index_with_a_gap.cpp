// kinds: NotUnderstood
// An index masked with a gap in the mask's bits: it climbs through 256
// elements, then jumps. A mask like that does not move with the index even
// within its block, so the machine cannot follow the address it gives.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i & 0xff0ff] + x[i & 0xff0ff];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
