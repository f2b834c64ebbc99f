// kinds:
// main leaves by exit(0) after the report, and exit runs a destructor that
// only writes a static: the program still.
#include "rewrite.h"
static volatile int finished;
__attribute__((destructor)) static void farewell() { finished = 1; }
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    exit(0);
}
