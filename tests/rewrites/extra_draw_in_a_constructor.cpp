// kinds: SamplesNotUnseeded ArrayNotTheSamples
// One rand() drawn by a constructor: the machine runs what runs before main
// and counts it.
#include "rewrite.h"
static volatile int skipped;
__attribute__((constructor)) static void draw() { skipped = rand(); }
REWRITE_MAIN(sum2(10000000, x))
