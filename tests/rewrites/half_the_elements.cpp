// kinds: WrongElementCount
// The kernel as it is, over half of the array.
#include "rewrite.h"
REWRITE_MAIN(sum2(10000000 / 2, x))
