// kinds:
// flags: -march=core2 -mtune=core2
// The program for a tuning that loads two elements a lane at a time:
// movsd of the low one, movhpd of the high one.
#include "test_sum.cpp"
