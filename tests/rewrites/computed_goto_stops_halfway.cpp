// kinds: WrongElementCount
// The computed goto's choice turns halfway through the array: a loop run
// in one step must stop where the choice would go the other way.
#include "computed_goto.h"
REWRITE_MAIN(sum2_by_labels<2>(10000000, x))
