// kinds: NotTheReport
// A destructor that prints a second line once main has returned: exit runs
// it, and standard output gets more than the report.
#include "rewrite.h"
__attribute__((destructor)) static void farewell() { printf("done after %d\n", 1); }
REWRITE_MAIN(sum2(10000000, x))
