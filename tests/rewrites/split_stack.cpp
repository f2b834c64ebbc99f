// kinds:
// flags: -fsplit-stack
// Every function first checks that the stack has room.
#include "test_sum.cpp"
