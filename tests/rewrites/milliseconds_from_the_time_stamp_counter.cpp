// kinds: ClockReadings NotTheReport
// The milliseconds printed from rdtsc read around the readings, not from
// the clock's: the machine follows what is computed from the counter alone,
// so the report is shown to be another figure, and the start reading,
// which nothing keeps, is lost.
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
