// kinds: ArrayNotTheSamples
// Each draw multiplied by the reciprocal of 2147483647.0 in place of the
// division: some samples round to a neighbouring double.
#include "rewrite.h"
static double *reciprocal_array()
{
    static double X[10000000];
    const double scale = 1.0 / 2147483647.0;
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand() * scale;
    return X;
}
int main()
{
    double *x = reciprocal_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
