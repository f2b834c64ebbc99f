// kinds: NotTheReport
// The report, then a line from writable data written to standard output by
// fputs, whose length the compilers cannot know, so the call stays fputs.
#include "rewrite.h"
static char line[] = "done\n";
int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fputs(line, stdout);
    fclose(stdout);
    return 0;
}
