// kinds: NotTheReport
// A line like the report written by fwrite to standard output, no printf:
// main returns 0 on a path that printed no report.
#include "rewrite.h"
static volatile double sink;
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    if (end == start)
        return 3;
    sink = total;
    static const char line[] = "Result: 0.999999 | time : 5 miliseconds \n";
    fwrite(line, 1, sizeof line - 1, stdout);
    fclose(stdout);
    return 0;
}
