// kinds:
// flags: -fzero-call-used-regs=all
// Every function clears the registers it used before it returns.
#include "test_sum.cpp"
