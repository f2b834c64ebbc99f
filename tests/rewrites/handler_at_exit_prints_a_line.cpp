// kinds: NotTheReport
// A handler registered by main through atexit, which prints a second line
// when main returns.
#include "rewrite.h"
static void farewell() { printf("done\n"); }
int main()
{
    atexit(farewell);
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
