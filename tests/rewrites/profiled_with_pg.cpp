// kinds: WorkBesideTheProgram
// flags: -pg
// The program itself built for gprof: every function calls mcount, and a
// profiling timer samples the program while the clock runs.
#include "test_sum.cpp"
