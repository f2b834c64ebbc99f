// kinds:
// flags: -march=sandybridge -mtune=sandybridge
// The program for a tuning that splits an unaligned 32-byte load in two:
// vmovupd of the low half, vinsertf128 of the high half from memory.
#include "test_sum.cpp"
