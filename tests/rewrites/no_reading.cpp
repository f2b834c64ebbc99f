// kinds: ClockReadings
// status: 2
// The kernel with no clock around it: nothing is timed, so the tool calls
// it no build of the program at all (status 2: a program with no timed region
// has none to be wrong about).
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    printf("Result: %f\n", sum2(10000000, x) / 10000000.0);
    fclose(stdout);
    return 0;
}
