// kinds: ArrayNotTheSamples
// Each draw divided by 2147483646.0, not by 2147483647.0: every sample a
// little larger than the program's, the last above 1.
#include "rewrite.h"
static double *other_array()
{
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand() / 2147483646.0;
    return X;
}
int main()
{
    double *x = other_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
