// kinds:
// flags: -mcmodel=large
// Every address materialized as a 64-bit constant.
#include "test_sum.cpp"
