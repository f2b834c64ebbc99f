// kinds:
// flags: -fstack-protector-all
// Every function checks its canary: code that runs once per call.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000, x))
