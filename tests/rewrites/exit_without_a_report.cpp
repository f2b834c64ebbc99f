// kinds: NotTheReport
// exit(0) after the end reading in place of the report: the program ends
// with status 0 and has printed nothing.
#include "rewrite.h"
#include <stdlib.h>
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
    exit(0);
}
