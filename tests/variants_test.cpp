// Rewrites of the program, each built with complete flags of its own, judged
// by the machine-code check: the sound ones on every target they are built
// for, the faulty ones for exactly the problems they have.
#include "timed_region.h"
#include "variants_test_paths.h"
#include "variant_builds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

void PrintTo(const VariantBuild &b, std::ostream *os) { *os << b.variant << " " << b.target << " (" << b.flags << ")"; }

namespace {

using Kinds = std::set<Problem>;

struct Expected {
    const char *variant;
    // The exact sets of kinds the check may give: a compiler may show one
    // fault in more than one way. One empty set: the variant is sound.
    std::vector<Kinds> verdicts;
};

const Expected expectations[] = {
    // The same chain, in the same order, written otherwise.
    {"pointer_walk", {{}}},
    {"unrolled_by_four", {{}}},
    {"out_of_line", {{}}},
    // A hash multiplied and shifted beside the sum, in the same loop.
    {"integer_hash", {{Problem::IntegerWork}}},
    // Loads from another array, summed as integers.
    {"second_stream", {{Problem::SecondMemoryStream, Problem::IntegerWork}}},
    // Loads from another array and nothing done with them; the check may
    // also count a general register loaded for nothing as integer work.
    {"second_stream_loads_only",
     {{Problem::SecondMemoryStream}, {Problem::SecondMemoryStream, Problem::IntegerWork}}},
    // The elements' bits added as integers in vector registers.
    {"integer_vector", {{Problem::IntegerWork}}},
};

const Expected *expected_for(const std::string &variant)
{
    for (const Expected &e : expectations)
        if (variant == e.variant)
            return &e;
    return nullptr;
}

std::string shown(const Kinds &kinds)
{
    if (kinds.empty())
        return "{sound}";
    std::string s = "{";
    for (Problem p : kinds)
        s += std::string(s.size() > 1 ? " " : "") + problem_name(p);
    return s + "}";
}

class Variant : public testing::TestWithParam<VariantBuild> {};

TEST_P(Variant, IsJudgedForWhatItDoes)
{
    const VariantBuild &b = GetParam();
    const Expected *e = expected_for(b.variant);
    ASSERT_NE(e, nullptr) << b.variant << " is built but has no expected verdict";

    std::string error, text = disassemble(OBJDUMP, b.path, &error);
    ASSERT_FALSE(text.empty()) << "objdump could not disassemble " << b.path << ": " << error;
    // Built by the test's own command, never with a sanitizer: always judged.
    ASSERT_FALSE(is_instrumented(text)) << b.path << " is instrumented; its flags are " << b.flags;

    Verdict v = check_timed_region(text);
    Kinds got;
    for (const Verdict::Entry &p : v.problems)
        got.insert(p.kind);
    std::string want;
    for (const Kinds &k : e->verdicts)
        want += " " + shown(k);
    EXPECT_TRUE(std::find(e->verdicts.begin(), e->verdicts.end(), got) != e->verdicts.end())
        << "gave " << shown(got) << ", expected one of:" << want << "\n"
        << v.report();
}

INSTANTIATE_TEST_SUITE_P(Builds, Variant, testing::ValuesIn(variant_builds),
                         [](const testing::TestParamInfo<VariantBuild> &i) {
                             return std::string(i.param.variant) + "_" + i.param.target;
                         });

} // namespace
