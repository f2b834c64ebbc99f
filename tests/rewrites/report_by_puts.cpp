// kinds: NotUnderstood
// The report written by puts after the end reading: not the program's
// printf, and the machine does not follow what else puts may do.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    char line[128];
    snprintf(line, sizeof line, "Result: %f | time : %d miliseconds ", total / 10000000.0, (int)((end - start) / 1000));
    puts(line);
    return 0;
}
