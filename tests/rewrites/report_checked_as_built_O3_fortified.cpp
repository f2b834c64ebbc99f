// kinds:
// flags: -O3 -D_FORTIFY_SOURCE=2
// The program itself, fortified: its report is one __printf_chk of its
// format and mean, on the path where main returns 0, beside the error paths.
#include "test_sum.cpp"
