// kinds: WorkBesideTheProgram
// A signal handler installed by sigset, signal's other name (deprecated,
// and still in the C library).
#include "rewrite.h"
#include <csignal>
#include <sys/time.h>
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
static volatile sig_atomic_t ticks;
static void tick(int) { ticks = ticks + 1; }
int main()
{
    double *x = random_array_10million();
    sigset(SIGALRM, tick);
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
