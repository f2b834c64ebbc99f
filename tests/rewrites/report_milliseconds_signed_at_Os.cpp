// kinds:
// flags: -Os
// The milliseconds as (int)((end - start) / 1000) with clock_t signed, built
// for size: the compilers divide by idiv after cqo, or by the reciprocal
// with the sign's correction, and either is the quotient toward zero for
// every difference.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
