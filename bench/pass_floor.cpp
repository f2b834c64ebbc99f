// This core's floor for bench/compilers, in a process of its own: the
// fastest of five chains of 10,000,000 dependent scalar double additions
// with nothing to load, in nanoseconds of process CPU time, printed as one
// number. The chain is assembly, so that no flag of this build can split,
// shorten or lengthen it. Five chains run first and are not counted: a
// processor that was idle a moment ago runs the first tens of milliseconds
// slower (by a third on a virtual machine that was measured), and the pass
// it is set against runs only after the program has filled its buffer.
#include <cstdio>
#include <ctime>

namespace {

long long cpu_ns()
{
    timespec t;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return -1;
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long long chain_ns()
{
    double acc = 0.0, one = 1.0;
    long n = 10000000;
    long long t0 = cpu_ns();
    __asm__ volatile("1:\n\taddsd %[one], %[acc]\n\tdec %[n]\n\tjnz 1b"
                     : [acc] "+x"(acc), [n] "+r"(n)
                     : [one] "x"(one)
                     : "cc");
    long long t1 = cpu_ns();
    return t0 < 0 || t1 < 0 ? -1 : t1 - t0;
}

} // namespace

int main()
{
    for (int k = 0; k < 5; ++k)
        if (chain_ns() <= 0)
            return 1;
    long long best = -1;
    for (int k = 0; k < 5; ++k) {
        long long t = chain_ns();
        if (t <= 0)
            return 1;
        if (best < 0 || t < best)
            best = t;
    }
    return printf("%lld\n", best) < 0 || fflush(stdout) != 0 ? 1 : 0;
}
