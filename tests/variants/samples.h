// The program's samples for the rewrites that bring a kernel of their own:
// that kernel takes the name sum2, so the program's functions are not
// included beside it, and the fill is written out again here.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Held to the program's arithmetic whatever the flags, as the program is:
// one rounded addition at a time, never contracted (g++ turns x + x into
// 2 * x and fuses it into the sum on FMA targets) nor reordered.
#if defined(__clang__)
#pragma float_control(precise, on)
#pragma clang fp contract(off) reassociate(off)
#elif defined(__GNUC__)
#pragma GCC optimize("no-unsafe-math-optimizations", "fp-contract=off")
#endif

double *random_array_10million()
{
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand() / 2147483647.0;
    return X;
}

double sum2(size_t n, const double *x);

int main()
{
    double *x = random_array_10million();
    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
