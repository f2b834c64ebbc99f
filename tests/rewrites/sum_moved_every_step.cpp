// kinds: OtherWorkInTimedRegion
// The sum moved to another register and back at every step.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double moved;
        __asm__("movapd %1, %0" : "=x"(moved) : "x"(acc));
        acc = moved + (x[i] + x[i]);
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
