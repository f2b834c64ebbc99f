// kinds:
// The milliseconds as the readings' unsigned difference divided by 1000,
// with no checks of the readings before: what the report prints is the
// program's figure, and the machine follows it through the compilers'
// multiply by the reciprocal.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    unsigned long long ticks = (unsigned long long)end - (unsigned long long)start;
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)(ticks / 1000));
    fclose(stdout);
    return 0;
}
