// kinds: SamplesNotUnseeded ArrayNotTheSamples
// One rand() drawn before the fill: every sample is the next one of the
// sequence, and the machine counts 10,000,001 draws before the first reading.
#include "rewrite.h"
int main()
{
    volatile int skipped = rand();
    (void)skipped;
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
