// kinds g++: IntegerWork OutOfOrder
// kinds clang++: OutOfOrder
// x[i ^ 1]: every element once, each pair in the other order. g++ computes
// the index with an xor, which the machine follows two iterations at a time
// (the index then moves by 2 and the xor by as much): its first addition
// takes x[1], and the xor runs per element. clang++ unrolls it, and its
// first addition already takes x[1].
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i ^ 1] + x[i ^ 1];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
