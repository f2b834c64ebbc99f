// kinds:
// flags: -fsplit-stack
// Every function first checks that the stack has room.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
