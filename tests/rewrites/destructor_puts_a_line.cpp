// kinds: NotTheReport
// A destructor that writes a line with puts, after the report was closed.
#include "rewrite.h"
__attribute__((destructor)) static void farewell() { puts("done"); }
REWRITE_MAIN(sum2(10000000, x))
