// kinds: NotTheReport
// The report, then a second line written to standard output by fwrite:
// the stream is the C library's stdout, so the output is more than the
// report.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fwrite("done\n", 1, 5, stdout);
    fclose(stdout);
    return 0;
}
