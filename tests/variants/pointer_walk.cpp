// The program's kernel rewritten to walk the array by pointer instead of by
// index: the same additions in the same order, which the check must accept.
#include "samples.h"

double sum2(size_t n, const double *x)
{
    double acc = 0.0;
    for (const double *p = x, *end = x + n; p != end; ++p)
        acc += *p + *p;
    return acc;
}
