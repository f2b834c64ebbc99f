// The pass from memory as the program makes it: sum2 over the whole buffer
// with the count a constant, from which a compiler makes the loop it makes
// in the program's main (vector loads, or unrolled by a divisor of the
// count), not the general loop of sum2 for any n. bench/compilers compares
// this function's loop with the judged build's timed loop; the check's tests
// build it beside the program too. Flattened, since a compiler that keeps
// sum2 out of line where it has other callers would otherwise jump to the
// general loop. Included once per program, after test_sum.cpp.
#pragma once

double sum2_whole(size_t, const double *x);
__attribute__((flatten)) double sum2_whole(size_t, const double *x) { return sum2(10000000, x); }
