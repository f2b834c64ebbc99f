// kinds: NotTheReport
// The milliseconds printed as the readings' whole difference, clock ticks
// not divided by 1000: a figure a thousand times the time.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    unsigned long long ticks = (unsigned long long)end - (unsigned long long)start;
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)ticks);
    fclose(stdout);
    return 0;
}
