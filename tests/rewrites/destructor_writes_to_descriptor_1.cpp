// kinds: NotTheReport
// A destructor that writes standard output's descriptor directly, past
// the stream the report went through.
#include "rewrite.h"
#include <unistd.h>
__attribute__((destructor)) static void farewell() { (void)!write(1, "done\n", 5); }
REWRITE_MAIN(sum2(10000000, x))
