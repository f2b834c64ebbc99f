// kinds:
// status: 2
// The milliseconds converted through a double: the same figure for every
// difference a pass can take, but the machine does not follow the
// conversions, so without a witnessed run the report is not proved.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((double)(end - start) / 1000.0));
    fclose(stdout);
    return 0;
}
