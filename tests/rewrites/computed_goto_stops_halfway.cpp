// kinds: WrongElementCount
// The computed goto's choice turns halfway through the array: a loop run
// in one step must stop where the choice would go the other way.
#include "rewrite.h"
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
    next = i < n / 2 ? &&body : &&done;
    goto *next;
done:
    return acc;
}
REWRITE_MAIN(sum2_by_labels(10000000, x))
