// kinds: ArrayNotTheSamples
// rand()'s results stored as they are, never divided.
#include "rewrite.h"
static double *raw_array()
{
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand();
    return X;
}
int main()
{
    double *x = raw_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
