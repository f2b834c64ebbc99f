#include "timed_region.h"
#include "timed_region_test_paths.h"
#include "timed_region_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named in test output by its name and flags, not its bytes.
void PrintTo(const MatrixBuild &b, std::ostream *os) { *os << b.name << " (" << b.flags << ")"; }

namespace {

// any_of empty: the code must pass; else it must be rejected, and for at
// least one of these reasons (a compiler may show one fault in several ways).
void expect_verdict(const Verdict &v, std::vector<Problem> any_of)
{
    if (any_of.empty()) {
        EXPECT_TRUE(v.ok()) << v.report();
        return;
    }
    ASSERT_FALSE(v.ok()) << "accepted a shape it must reject:\n" << v.report();
    bool named = false;
    for (Problem p : any_of)
        named = named || v.has(p);
    std::string want;
    for (Problem p : any_of)
        want += std::string(" ") + problem_name(p);
    EXPECT_TRUE(named) << "rejected, but not for any of:" << want << "\n" << v.report();
}

struct Judged {
    Verdict verdict;
    bool instrumented = false; // built with a sanitizer: not judged
};

Judged check_binary(const char *path)
{
    std::string error, text = disassemble(OBJDUMP, path, &error);
    if (text.empty()) {
        ADD_FAILURE() << "objdump could not disassemble " << path << ": " << error;
        return {};
    }
    if (is_instrumented(text))
        return {Verdict{}, true};
    Verdict v = check_timed_region(text);
    std::cout << path << ":\n" << v.report();
    return {v, false};
}

const char *const instrumented_code =
    "built with a sanitizer: instrumented code is not the program whose figure the check vouches for";

const std::vector<Problem> reordered{Problem::VectorLanes, Problem::SecondAccumulator, Problem::TermsAddedTogether,
                                     Problem::FusedMultiplyAdd};

struct Binary {
    const char *name;
    const char *path;
    std::vector<Problem> any_of; // empty: must pass
};

void PrintTo(const Binary &b, std::ostream *os) { *os << b.name; }

const Binary binaries[] = {
    {"Program", PROGRAM, {}},
    // A kernel of the fixtures' own, with no guard, built to reorder.
    {"ReassociatedBuild", FIXTURE_REASSOCIATED, reordered},
    {"ReassociatedAvx2Build", FIXTURE_REASSOCIATED_AVX2, reordered},
    {"ContractedIntoFusedMultiplyAdds", FIXTURE_CONTRACTED, {Problem::FusedMultiplyAdd}},
    {"KernelCalledAfterTheSecondReading", FIXTURE_LATE_CALL, {Problem::KernelOutsideTimedRegion}},
    {"IntegerLoopBetweenTheReadings", FIXTURE_EXTRA_LOOP, {Problem::LoopThatIsNotTheKernel}},
    {"TwoPassesBetweenTheReadings", FIXTURE_TWO_PASSES, {Problem::MoreThanOnePass}},
};

class BuiltBinary : public testing::TestWithParam<Binary> {};

TEST_P(BuiltBinary, IsJudgedByItsTimedRegion)
{
    const Binary &b = GetParam();
    Judged j = check_binary(b.path);
    if (j.instrumented)
        GTEST_SKIP() << instrumented_code;
    expect_verdict(j.verdict, b.any_of);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuiltBinary, testing::ValuesIn(binaries),
                         [](const testing::TestParamInfo<Binary> &i) { return std::string(i.param.name); });

// The program built for other targets and levels. Only disassembled: this
// processor need not be able to run them.
class TargetMatrix : public testing::TestWithParam<MatrixBuild> {};

TEST_P(TargetMatrix, ProgramTimesOneScalarChain)
{
    const MatrixBuild &b = GetParam();
    Judged j = check_binary(b.path);
    if (j.instrumented)
        GTEST_SKIP() << instrumented_code;
    expect_verdict(j.verdict, {});
}

INSTANTIATE_TEST_SUITE_P(Builds, TargetMatrix, testing::ValuesIn(matrix_builds),
                         [](const testing::TestParamInfo<MatrixBuild> &i) { return std::string(i.param.name); });

} // namespace
