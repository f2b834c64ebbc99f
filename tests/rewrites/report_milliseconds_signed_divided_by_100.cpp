// kinds: NotTheReport
// The readings' signed difference divided by 100: tenths of a millisecond
// printed as milliseconds, through the signed reciprocal's multiply.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 100));
    fclose(stdout);
    return 0;
}
