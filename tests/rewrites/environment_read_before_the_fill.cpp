// kinds: NotUnderstood
// getenv before the fill: an import the program never calls, whose effect
// the machine does not know, so the timed region cannot be judged.
#include "rewrite.h"
#include <cstdlib>
int main()
{
    volatile bool quiet = getenv("TEST_SUM_QUIET") != nullptr;
    (void)quiet;
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
