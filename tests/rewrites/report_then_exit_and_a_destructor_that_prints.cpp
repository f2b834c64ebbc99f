// kinds: NotTheReport
// main leaves by exit(0) after the report rather than by returning: exit
// still runs the destructors, and this one prints a second line.
#include "rewrite.h"
__attribute__((destructor)) static void farewell() { puts("done"); }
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
