// The elements' bits summed as integers in vector registers beside the
// chain, two at a time: integer vector work on the data inside the loop.
#include "samples.h"

typedef long long pair_of_bits __attribute__((vector_size(16)));

double sum2(size_t n, const double *x)
{
    double acc = 0.0;
    pair_of_bits bits = {0, 0};
    for (size_t i = 0; i + 2 <= n; i += 2) {
        acc += x[i] + x[i];
        acc += x[i + 1] + x[i + 1];
        pair_of_bits b;
        __builtin_memcpy(&b, x + i, sizeof b);
        bits += b;
    }
    __asm__ volatile("" : : "x"(bits));
    return acc;
}
