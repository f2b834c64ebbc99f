// kinds: NotTheReport
// The program's format, but in writable data that code could rewrite before
// the report.
#include "rewrite.h"
char report_format[] = "Result: %f | time : %d miliseconds \n";
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf(report_format, total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
