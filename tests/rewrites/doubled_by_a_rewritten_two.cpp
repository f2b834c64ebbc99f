// kinds: OtherWorkInTimedRegion
// Each element multiplied by a global that the file holds as 2.0 and main
// sets to 3.0 before the first reading: the file's bytes in .data are not
// what the loop reads, so they are no constant, and the mean printed is 1.5.
// The global is loaded once, before the loop: no second stream, but a
// multiply by a value that is not 2.0 is other work per element.
#include "rewrite.h"
double two = 2.0;
__attribute__((noinline)) double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i] * two;
    return acc;
}
int main()
{
    double *x = random_array_10million();
    double *t = &two;
    __asm__ volatile("" : "+r"(t));
    *t = 3.0;
    clock_t start = clock();
    double total = kernel(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
