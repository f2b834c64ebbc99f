// kinds: NotUnderstood
// Integer work whose result only decides a branch inside the loop: the
// machine forgets the remainder, so the branch cannot be followed.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (i % 1000 == 999)
            __asm__ volatile("");
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
