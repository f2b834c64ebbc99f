// kinds: NotTheReport
// The report, then a second line written to standard output by fprintf:
// given the C library's stdout, it is more output than the report.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    int ms = (int)((end - start) / 1000);
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, ms);
    fprintf(stdout, "done in %d\n", ms);
    fclose(stdout);
    return 0;
}
