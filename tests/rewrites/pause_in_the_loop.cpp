// kinds: OtherWorkInTimedRegion
// A pause per element: it stalls the loop for tens of cycles (about fifty
// times the pass's time), so it is no padding, whatever a return thunk's
// capture loop that never runs may hold.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        __asm__ volatile("pause");
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
