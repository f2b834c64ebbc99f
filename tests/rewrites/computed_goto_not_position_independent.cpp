// kinds:
// flags: -fno-pie -no-pie
// The computed goto in a build that is not position-independent: clang
// makes the other label's address as a constant (mov $imm32, %edx) rather
// than from %rip.
#include "computed_goto.h"
REWRITE_MAIN(sum2_by_labels<1>(10000000, x))
