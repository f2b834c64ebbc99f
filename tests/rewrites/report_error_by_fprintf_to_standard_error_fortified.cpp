// kinds:
// flags: -D_FORTIFY_SOURCE=2
// The error path on standard error by fprintf, fortified: the report is one
// __printf_chk, and where the line does not get out __fprintf_chk(stderr,
// flag, format, ...) says so; the stream is its first argument still.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    int ms = (int)((end - start) / 1000);
    if (printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, ms) < 0 || fclose(stdout) != 0) {
        fprintf(stderr, "test_sum: cannot write the report of %d ms\n", ms);
        return 1;
    }
    return 0;
}
