// kinds:
// A fill unrolled by four: four draws, four divisions and four stores in
// order per iteration, the samples exactly the program's.
#include "rewrite.h"
static double *unrolled_array()
{
    static double X[10000000];
#pragma GCC unroll 4
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand01();
    return X;
}
int main()
{
    double *x = unrolled_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
