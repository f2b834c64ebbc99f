// kinds: ArrayNotTheSamples
// Every sample doubled as it is stored: the pass sums another array, and
// its figure and mean are for other values.
#include "rewrite.h"
static double *scaled_array()
{
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = 2.0 * rand01();
    return X;
}
int main()
{
    double *x = scaled_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
