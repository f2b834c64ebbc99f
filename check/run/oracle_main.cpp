// test_sum_oracle: the mean a faithful build prints, computed by the
// program's own functions under the program's own guards, printed as the
// double's 16 hex digits, and this core's floor in nanoseconds, measured in a
// process no build under judgement has touched. A program of its own, which
// test_sum_check runs:
// the samples' 80 MB of static storage would otherwise be part of the tool,
// which could then not even start under a limit on its address space, and a
// fresh process draws from a generator nobody has seeded.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include "floor_chain.h"

#include <cstdint>
#include <cstring>
#include <ctime>

int main()
{
    double m = sum2(10000000, random_array_10million()) / 10000000.0;
    uint64_t bits;
    memcpy(&bits, &m, sizeof bits);
    // After the samples' work, so that the core has left any idle state.
    long long floor = floor_chain_ns([] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000000000LL + t.tv_nsec;
    });
    if (printf("%016llx %lld\n", (unsigned long long)bits, floor) < 0 || fclose(stdout) != 0)
        return 1;
    return 0;
}
