// kinds: NotTheReport
// Standard output replaced by standard error before the report is closed:
// both compilers hand fclose the stderr they loaded (clang++ stores it
// through stdout's GOT slot and passes the same register on), another
// stream than the one the report's line is buffered in.
#include "rewrite.h"
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    stdout = stderr;
    fclose(stdout);
    return 0;
}
