// kinds:
// The kernel as a computed goto: clang keeps the loop's label in a
// register, makes the other's address and chooses between them by a
// conditional move, then jumps through the register; g++ turns the choice
// back into a branch.
#include "computed_goto.h"
REWRITE_MAIN(sum2_by_labels<1>(10000000, x))
