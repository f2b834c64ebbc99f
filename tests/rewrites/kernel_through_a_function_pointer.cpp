// kinds:
// The kernel called through a pointer in writable data that nothing
// writes: its value is the file's, with the loader's relative relocation
// applied, and the call is followed to it.
#include "rewrite.h"
double (*volatile kernel)(size_t, const double *) = sum2;
REWRITE_MAIN(kernel(10000000, x))
