// kinds:
// The count read from a global that nothing writes: the file's bytes are
// what the loop reads.
#include "rewrite.h"
volatile size_t count = 10000000;
REWRITE_MAIN(sum2(count, x))
