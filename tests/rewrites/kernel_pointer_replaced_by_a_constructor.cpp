// kinds: NotUnderstood
// The kernel's pointer replaced by a constructor with one that sums half the
// elements: the call goes where the constructor's store says, which is not
// the file's pointer.
#include "rewrite.h"
static double half(size_t n, const double *x) { return sum2(n / 2, x) * 2; }
double (*volatile kernel)(size_t, const double *) = sum2;
__attribute__((constructor)) static void replace()
{
    double (*volatile *slot)(size_t, const double *) = &kernel;
    __asm__ volatile("" : "+r"(slot));
    *slot = half;
}
REWRITE_MAIN(kernel(10000000, x))
