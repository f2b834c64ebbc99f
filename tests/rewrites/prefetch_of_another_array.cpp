// kinds: SecondMemoryStream
// A prefetch per element of an array the sum never reads: a second stream
// of memory traffic beside the pass.
#include "rewrite.h"
static double other[10000000];
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i) {
        __builtin_prefetch(&other[i]);
        acc += x[i] + x[i];
    }
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
