// kinds: WorkBesideTheProgram
// An interval timer whose signal handler runs while the clock runs.
#include "rewrite.h"
#include <csignal>
#include <sys/time.h>
static volatile sig_atomic_t ticks;
static void tick(int) { ticks = ticks + 1; }
int main()
{
    double *x = random_array_10million();
    signal(SIGALRM, tick);
    struct itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every, nullptr);
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
