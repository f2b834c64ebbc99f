// kinds: ArrayNotTheSamples
// Every draw made, but the one for the middle element never stored: the
// pass sums the zero the array started with there.
#include "rewrite.h"
static double *gapped_array()
{
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i) {
        double r = rand01();
        if (i != 5000000)
            X[i] = r;
    }
    return X;
}
int main()
{
    double *x = gapped_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
