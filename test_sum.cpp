// test_sum: the processor time of one pass of a strictly ordered doubled sum,
// acc = ((0 + 2*x[0]) + 2*x[1]) + ..., over 10,000,000 pseudo-random doubles.
// The figure is one dependent chain of scalar additions read from memory.
// It is invalidated by anything that reorders the additions (fast-math,
// reassociation, several accumulators or vector lanes), by an unoptimized
// build (which times stack traffic instead), and by any work other than the
// kernel between the two clock readings.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifdef __FAST_MATH__
#error "-ffast-math lets the compiler reorder the sum; the program would no longer time the strictly ordered chain it reports"
#endif

// clang 15 says -1 ("indeterminable") as soon as reciprocal or unsafe math is
// allowed, though doubles stay binary64 in SSE2 registers, where the pragmas
// below keep every operation exact: only a really wider evaluation is refused.
#if !(__FLT_EVAL_METHOD__ == 0 || (__FLT_EVAL_METHOD__ == -1 && defined(__SSE2_MATH__) && defined(__x86_64__)))
#error "doubles are evaluated in extended precision here (x87, -m32 or -mfpmath=387): the sum would be rounded differently; build for SSE2, the x86-64 default"
#endif

// Whatever the command line says (FMA targets, -ffp-contract=fast,
// -fassociative-math, -freciprocal-math, -fno-signed-zeros), every addition
// and division below is one separately rounded binary64 operation, as written:
// a fused multiply-add or a reordered sum would time, and print, another sum.
#if defined(__clang__)
#pragma float_control(precise, on, push)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC optimize("no-unsafe-math-optimizations", "fp-contract=off")
#endif

#if RAND_MAX != 2147483647
#error "samples are scaled by 2147483647.0, which must be RAND_MAX for them to span [0, 1]"
#endif

static_assert(CLOCKS_PER_SEC == 1000000, "the report divides clock ticks by 1000 to give milliseconds, which holds only for microsecond ticks");

double rand01()
{
    // A true division: a precomputed reciprocal rounds some samples differently.
    return rand() / 2147483647.0;
}

double *random_array_10million()
{
    // 80 MB: static storage, since the stack could never hold it.
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand01();
    return X;
}

double sum2(size_t n, const double *x)
{
#ifdef __clang__
    // precise mode alone still lets clang fuse within a statement.
#pragma clang fp contract(off) reassociate(off)
#endif
    double acc = 0.0;
    // One accumulator, ascending index, each term doubled on its own: the
    // order of these additions is the result, so it must not change.
    for (size_t i = 0; i < n; ++i)
        acc += x[i] + x[i];
    return acc;
}

#ifndef TEST_SUM_NO_MAIN
int main()
{
    double *x = random_array_10million();

    clock_t start = clock();
    double total = sum2(10000000, x);
    clock_t end = clock();

    // A failed reading would turn into an invented time.
    if (start == (clock_t)-1 || end == (clock_t)-1) {
        fputs("test_sum: the processor-time clock is unavailable\n", stderr);
        return 1;
    }
    // Processor time never runs backwards, and no pass of this kernel lasts
    // longer than an int of milliseconds: such readings are no time either.
    // The unsigned difference is defined for any pair of readings, and it is
    // exact whenever the comparison lets it be used.
    unsigned long long ticks = (unsigned long long)end - (unsigned long long)start;
    if (end < start || ticks / 1000 > (unsigned long long)__INT_MAX__) {
        fputs("test_sum: the processor-time clock gave impossible readings\n", stderr);
        return 1;
    }

    double mean = total / 10000000.0;
    int ms = (int)(ticks / 1000);

    // The line is buffered, so only the close shows whether it got out: it
    // flushes, and some file systems report a failed write only then.
    if (printf("Result: %f | time : %d miliseconds \n", mean, ms) < 0 || fclose(stdout) != 0) {
        perror("test_sum: cannot write the report");
        return 1;
    }
    return 0;
}
#endif

#if defined(__clang__)
#pragma float_control(pop)
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
