// kinds:
// flags: -mcmodel=medium
// The large data (the array) addressed with 64-bit constants.
#include "test_sum.cpp"
