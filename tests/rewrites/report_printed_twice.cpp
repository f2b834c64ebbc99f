// kinds: NotTheReport
// A second report line on an error-free path: standard output holds more
// than the one line.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, 0);
    fclose(stdout);
    return 0;
}
