// kinds: NotTheReport
// The report printed, then standard error closed rather than standard
// output: the report's line stays buffered until exit, where a failed write
// goes unseen.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stderr);
    return 0;
}
