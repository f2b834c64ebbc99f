// kinds: NotTheReport
// The report, then one more character written to standard output by fputc:
// given the C library's stdout, it is more output than the report.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fputc('\n', stdout);
    fclose(stdout);
    return 0;
}
