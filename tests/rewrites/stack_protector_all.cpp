// kinds:
// flags: -fstack-protector-all
// Every function checks its canary: code that runs once per call.
#include "test_sum.cpp"
