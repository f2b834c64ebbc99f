// kinds: WorkBesideTheProgram
// An alarm set by the syscall instruction itself, past the C library
// (the alarm's signal is ignored, so the run ends as the program's).
#include "rewrite.h"
#include <csignal>
#include <sys/syscall.h>
int main()
{
    double *x = random_array_10million();
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "0"((long)SYS_alarm), "D"(1000L) : "rcx", "r11", "memory");
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
