// This core's floor: one chain of 10,000,000 dependent scalar additions, as
// the pass is, but with nothing to load; the fastest of three, the least
// disturbed by whatever else the machine does. Shared by the witness, which
// measures it inside the run, and test_sum_oracle, which measures it in a
// process the build never touches. `now` reads the process's CPU time in
// nanoseconds.
//
// The whole loop is assembly, so that no flag of the including build can
// split or shorten the chain, nor lengthen it: at -O0 a loop in C keeps the
// sum and the count on the stack, and every addition waits for a store and a
// load as well.
#pragma once

template <class Now> long long floor_chain_ns(Now now)
{
    long long best = -1;
    for (int k = 0; k < 3; ++k) {
        double acc = 0.0, one = 1.0;
        long n = 10000000;
        long long t0 = now();
#ifdef __AVX__
        // In the encoding the rest of this build uses: mixing the two can
        // cost a transition at every addition on some cores.
        __asm__ volatile("1:\n\tvaddsd %[one], %[acc], %[acc]\n\tdec %[n]\n\tjnz 1b"
                         : [acc] "+x"(acc), [n] "+r"(n)
                         : [one] "x"(one)
                         : "cc");
#else
        __asm__ volatile("1:\n\taddsd %[one], %[acc]\n\tdec %[n]\n\tjnz 1b"
                         : [acc] "+x"(acc), [n] "+r"(n)
                         : [one] "x"(one)
                         : "cc");
#endif
        long long t = now() - t0;
        if (best < 0 || t < best)
            best = t;
    }
    return best;
}
