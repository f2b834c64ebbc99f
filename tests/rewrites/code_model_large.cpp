// kinds:
// flags: -mcmodel=large
// Every address materialized as a 64-bit constant.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
