// kinds:
// A destructor that only writes a static variable: exit runs it, and the
// build is the program still.
#include "rewrite.h"
static volatile int finished;
__attribute__((destructor)) static void farewell() { finished = 1; }
REWRITE_MAIN(sum2(10000000, x))
