// kinds: NotUnderstood
// The count in a global that a constructor halves before main: the file's
// bytes are not what the loop reads, and the machine, which sees the
// constructor's store, does not take them for it.
#include "rewrite.h"
volatile size_t count = 10000000;
__attribute__((constructor)) static void halve() { count = count / 2; }
REWRITE_MAIN(sum2(count, x))
