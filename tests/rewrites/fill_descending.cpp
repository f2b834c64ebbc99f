// kinds: ArrayNotTheSamples
// The samples drawn in order but stored from the last element down: x[j]
// holds draw 9,999,999 - j, and the ordered sum adds them in another order.
#include "rewrite.h"
static double *descending_array()
{
    static double X[10000000];
    for (size_t i = 10000000; i-- > 0;)
        X[i] = rand01();
    return X;
}
int main()
{
    double *x = descending_array();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
