// kinds g++: IntegerWork OutOfOrder
// kinds clang++: OutOfOrder
// x[i ^ 3]: every element once, each group of four reversed. The index comes
// back shifted only every fourth iteration ((i + 4) ^ 3 is (i ^ 3) + 4, but
// (i + 2) ^ 3 is not (i ^ 3) + 2): g++'s loop is followed four iterations at
// a time, its first addition takes x[3], and the xor runs per element.
// clang++ unrolls it, and its first addition takes x[3] as well.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i ^ 3] + x[i ^ 3];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
