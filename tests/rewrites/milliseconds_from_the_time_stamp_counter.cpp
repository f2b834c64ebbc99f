// kinds: NotUnderstood
// The milliseconds printed from rdtsc read after the end reading, not from
// the clock's readings: the machine does not follow a clock of the
// program's own.
#include "rewrite.h"
#include <x86intrin.h>
int main()
{
    double *x = random_array_10million();
    unsigned long long t0 = __rdtsc();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    unsigned long long t1 = __rdtsc();
    (void)start, (void)end;
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((t1 - t0) / 3000000));
    fclose(stdout);
    return 0;
}
