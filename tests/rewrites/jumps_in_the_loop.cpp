// kinds: OtherWorkInTimedRegion
// Fifty jumps to the next instruction per element: each is a branch, as the
// loop's own are, and together they make the pass about fifty times slower.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        __asm__ volatile(".rept 50\n"
                         "jmp 1f\n"
                         "1:\n"
                         ".endr");
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
