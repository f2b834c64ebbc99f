// kinds:
// flags: -fzero-call-used-regs=all
// Every function clears the registers it used before it returns.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
