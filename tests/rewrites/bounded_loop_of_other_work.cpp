// kinds: OtherWorkInTimedRegion
// A loop of 60 iterations, too few for any of its instructions to count as
// per element, that runs 1,200,000 multiplies before the kernel: on its own
// each instruction looks like a prologue's, together they add about a
// quarter to the time of the pass.
#include "rewrite.h"
static double kernel(size_t n, const double *x)
{
    __asm__ volatile("mov $60, %%ecx\n"
                     "1:\n"
                     ".rept 20000\n"
                     "imul %%rax, %%rax\n"
                     ".endr\n"
                     "dec %%ecx\n"
                     "jnz 1b"
                     :
                     :
                     : "rax", "rcx", "cc");
    double acc = 0.0;
    for (size_t i = 0; i < n; ++i)
        acc += x[i] + x[i];
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
