// The benchmark's pass from memory with nothing else around it, so that the
// check's tests can build it with any flags without Google Benchmark: the
// same function, called the way the benchmark calls it.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"
#include "bench/sum2_whole.h"

int main()
{
    double (*pass)(size_t, const double *) = sum2_whole;
    asm("" : "+r"(pass));
    double s = pass(10000000, random_array_10million());
    return s > 0 ? 0 : 1;
}
