// kinds: SamplesNotUnseeded
// srand(1) before the fill: the same sequence as no seed at all, by glibc's
// definition, but not the program, which never seeds.
#include "rewrite.h"
int main()
{
    srand(1);
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
