// kinds:
// status: 2
// The report, then a line by fwrite to a stream the program kept in its own
// writable data: the machine does not follow which stream that is, so
// without a witnessed run it cannot tell whether standard output got more
// than the report.
#include "rewrite.h"
static FILE *volatile where;
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    where = stderr;
    fwrite("done\n", 1, 5, where);
    fclose(stdout);
    return 0;
}
