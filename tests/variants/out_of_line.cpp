// The program itself, with its kernel kept out of line: main calls it
// between the readings instead of holding its loop.
#include <cstddef>
__attribute__((noinline)) double sum2(size_t n, const double *x);
#include "test_sum.cpp"
