// kinds: NotTheReport
// The report, then a line written to descriptor 1 by write: standard output
// gets more than the report.
#include "rewrite.h"
#include <unistd.h>
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    if (write(1, "done\n", 5) != 5)
        return 1;
    return 0;
}
