// kinds: NotTheReport
// The mean printed as the sum times 1e-7: one rounding more than the
// program's division, a last digit that may differ.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total * 1e-7, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
