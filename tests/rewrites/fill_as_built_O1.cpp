// kinds:
// flags: -O1
// The program itself, built so: its fill is followed to the last sample,
// each rand() divided by 2147483647.0 and stored in order from x[0].
#include "test_sum.cpp"
