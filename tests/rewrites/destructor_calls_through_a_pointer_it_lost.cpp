// kinds: NotUnderstood
// A destructor that calls through a pointer in writable data, which the
// report's calls may have rewritten as far as the machine knows: what exit
// runs there cannot be followed, and may print anything.
#include "rewrite.h"
static void quiet() {}
static void (*volatile hook)() = quiet;
__attribute__((destructor)) static void farewell() { hook(); }
REWRITE_MAIN(sum2(10000000, x))
