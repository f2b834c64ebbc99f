// kinds: NotTheReport
// The report printed and main returning 0 without closing standard output:
// the buffered line is written only at exit, where a failed write goes
// unseen and the program still says it succeeded.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    unsigned long long ticks = (unsigned long long)end - (unsigned long long)start;
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)(ticks / 1000));
    return 0;
}
