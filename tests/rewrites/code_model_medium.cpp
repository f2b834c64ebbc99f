// kinds:
// flags: -mcmodel=medium
// The large data (the array) addressed with 64-bit constants.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
