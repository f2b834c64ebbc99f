// kinds:
// flags: -O3 -march=k8 -mtune=k8
// The program for a tuning whose -O3 prefetches the summed array ahead,
// one hint per cache line (g++), and loads elements with movlpd.
#include "test_sum.cpp"
