// test_sum_oracle: the mean a faithful build prints, computed by the
// program's own functions under the program's own guards, printed as the
// double's 16 hex digits. A program of its own, which test_sum_check runs:
// the samples' 80 MB of static storage would otherwise be part of the tool,
// which could then not even start under a limit on its address space, and a
// fresh process draws from a generator nobody has seeded.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include <cstdint>
#include <cstring>

int main()
{
    double m = sum2(10000000, random_array_10million()) / 10000000.0;
    uint64_t bits;
    memcpy(&bits, &m, sizeof bits);
    if (printf("%016llx\n", (unsigned long long)bits) < 0 || fclose(stdout) != 0)
        return 1;
    return 0;
}
