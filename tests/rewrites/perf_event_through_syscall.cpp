// kinds: WorkBesideTheProgram
// A sampling perf event opened through syscall(), which has no name of its
// own in the C library.
#include "rewrite.h"
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>
int main()
{
    double *x = random_array_10million();
    struct perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_CPU_CLOCK;
    attr.sample_period = 100000;
    syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
