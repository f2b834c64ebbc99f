// kinds:
// The report printed and closed, then exit(0) in place of main's return:
// the same status, the same line.
#include "rewrite.h"
#include <stdlib.h>
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    exit(0);
}
