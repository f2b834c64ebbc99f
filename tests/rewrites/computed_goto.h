// The kernel as a computed goto, each step choosing the label to go to:
// on while i < n / Divisor, so that 1 sums the whole array.
#pragma once
#include "rewrite.h"
template <size_t Divisor>
static double __attribute__((noinline)) sum2_by_labels(size_t n, const double *x)
{
#ifdef __clang__
#pragma clang fp contract(off) reassociate(off)
#endif
    double acc = 0.0;
    size_t i = 0;
    void *next = n ? &&body : &&done;
    goto *next;
body:
    acc += x[i] + x[i];
    ++i;
    next = i < n / Divisor ? &&body : &&done;
    goto *next;
done:
    return acc;
}
