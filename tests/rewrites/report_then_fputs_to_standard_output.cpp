// kinds: NotTheReport
// A second line after the report, written by fputs (g++ makes it fwrite)
// to standard output: only the error paths may call these, and on
// standard error.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fputs("done\n", stdout);
    fclose(stdout);
    return 0;
}
