// kinds: IntegerWork OutOfOrder
// An index masked to the first 2^20 elements: the count is right, the
// elements repeat. The machine follows the masked index while it climbs
// through the block and runs the wrap as it comes: after x[2^20 - 1] the sum
// takes x[0] again, not the next element, and the mask (with clang++, the
// 32-bit copy of the index it masks) runs per element.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i & 0xfffff] + x[i & 0xfffff];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
