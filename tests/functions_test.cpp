// The program's functions, taken from its own source with main left out.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Called through a pointer the optimizer cannot see through, so the tests run
// the out-of-line kernel the compiler emitted, not a copy folded into the test.
double (*volatile kernel)(size_t, const double *) = sum2;

TEST(Sum2, EmptyArrayIsPositiveZeroWithoutReadingThePointer)
{
    double r = kernel(0, nullptr);
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(r));
}

struct Case {
    const char *name;
    std::vector<double> x;
    double expected; // NaN means "expect NaN"; otherwise the bits must match
};

// 2^52 and then many halves: the first term is 2^53, and every later term 1
// is lost to rounding (ties go to the even 2^53). Any second accumulator or
// vector lane keeps its ones, and adding them in at the end moves the result
// off 2^53; so does summing in any other order.
std::vector<double> big_then_halves()
{
    std::vector<double> x(1024, 0.5);
    x[0] = 4503599627370496.0; // 2^52
    return x;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

const Case cases[] = {
    {"OneElementIsDoubled", {0.25}, 0.5 },
    // The first term is 2^54; each following 2 is a tie that rounds away.
    // Summing from the end would give 2^54 + 4.
    {"LaterSmallTermsRoundAway", {9007199254740992.0, 1.0, 1.0}, 18014398509481984.0 },
    {"EveryAccumulatorAndLaneWouldShow", big_then_halves(), 9007199254740992.0 },
    // 1 + 2^-29 needs 30 bits of significand: exact in a double, but a float
    // accumulator rounds it to 1. (An extended-precision one is caught above:
    // it keeps the two 2s and rounds 2^54 + 4 to itself.)
    {"SmallTermIsKeptToDoublePrecision", {0.5, 0x1p-30}, 0x1.00000008p0 },
    // Each doubled term overflows on its own, and inf + -inf is NaN; summing
    // first and doubling the total would give 0.
    {"EachTermIsDoubledBeforeItIsAdded", {1e308, -1e308}, nan },
    // The accumulator starts at +0.0, and +0.0 + -0.0 is +0.0.
    {"NegativeZerosSumToPositiveZero", {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}, 0.0 },
};

uint64_t bits(double d)
{
    uint64_t u;
    memcpy(&u, &d, sizeof u);
    return u;
}

// Named in test output by its name, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Sum2Order : public testing::TestWithParam<Case> {};

TEST_P(Sum2Order, MatchesTheStrictlyOrderedChain)
{
    const Case &c = GetParam();
    double r = kernel(c.x.size(), c.x.data());
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(r)) << "got " << r;
        return;
    }
    // Bits, not ==, so that -0.0 does not pass for +0.0.
    EXPECT_EQ(bits(r), bits(c.expected)) << std::hexfloat << "got " << r << ", expected " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Cases, Sum2Order, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

const size_t N = 10000000;

// Read at run time, so that no flag (-freciprocal-math) can turn the test's
// own division into a multiplication by a rounded reciprocal.
volatile double rand_max = 2147483647.0;

// Compares the buffer with the next N values of the generator's stream.
void expect_next_stream(const double *x)
{
    size_t mismatches = 0, first = 0;
    for (size_t i = 0; i < N; ++i) {
        double want = rand() / rand_max;
        if (x[i] != want && mismatches++ == 0)
            first = i;
    }
    EXPECT_EQ(mismatches, 0u) << "first mismatch at index " << first;
}

TEST(RandomArray, HoldsTheGeneratorsStreamInOrder)
{
    srand(1);
    double *x = random_array_10million();
    srand(1);
    expect_next_stream(x);
}

TEST(RandomArray, SecondCallReturnsTheSameBufferAndContinuesTheStream)
{
    srand(1);
    double *first = random_array_10million();
    double *second = random_array_10million();
    EXPECT_EQ(first, second);
    // Exactly N draws per fill: one more or one fewer shifts every value here.
    srand(1);
    for (size_t i = 0; i < N; ++i)
        rand();
    expect_next_stream(second);
}

} // namespace
