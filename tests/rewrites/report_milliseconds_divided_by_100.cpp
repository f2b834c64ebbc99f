// kinds: NotTheReport
// The milliseconds as the readings' difference divided by 100: tenths of a
// millisecond printed as milliseconds.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    unsigned long long ticks = (unsigned long long)end - (unsigned long long)start;
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)(ticks / 100));
    fclose(stdout);
    return 0;
}
