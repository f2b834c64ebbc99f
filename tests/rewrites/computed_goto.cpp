// kinds:
// The kernel as a computed goto, each step choosing the label to go to:
// clang keeps the loop's label in a register, makes the other's address and
// chooses between them by a conditional move, then jumps through the
// register; g++ turns the choice back into a branch.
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
    next = i < n ? &&body : &&done;
    goto *next;
done:
    return acc;
}
REWRITE_MAIN(sum2_by_labels(10000000, x))
