// kinds:
// flags: -fno-omit-frame-pointer
// The kernel called, with a frame pointer and callee-saved pushes around it.
#include "rewrite.h"
__attribute__((noinline)) static double kernel(size_t n, const double *x)
{
    double acc = 0.0;
    register long keep __asm__("rbx") = 0;
    __asm__ volatile("" : "+r"(keep));
    for (size_t i = 0; i < n; ++i)
        acc += x[i] + x[i];
    __asm__ volatile("" ::"r"(keep));
    return acc;
}
REWRITE_MAIN(kernel(10000000, x))
