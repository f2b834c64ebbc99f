// kinds:
// The program's report, whose error path, where the line does not get out,
// tells so on standard error by fprintf rather than perror: the report is
// still its one printf.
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
