// kinds: ArrayNotTheSamples
// One element set to a constant after the fill: the array is the samples
// but for x[3].
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    x[3] = 0.5;
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
