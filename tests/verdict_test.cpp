// The verdict as data: the one list of kinds against the documentation's
// table, how a verdict settles from the machine code's half and the run's,
// and JSON's spelling of strings and numbers.
#include "verdict/verdict.h"
#include "verdict_test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sumcheck;

namespace {

// The table rows of check/README.md's section on the kinds.
std::vector<std::string> documented_rows()
{
    // A file that can't be opened makes the first getline fail, so the result is simply empty; the
    // caller has to check for that.
    std::ifstream f(CHECK_README);
    std::vector<std::string> rows;
    std::string l;
    bool in = false;
    while (std::getline(f, l)) {
        // The flag is set anew at each "## " heading, so the section ends at the next one. A "###
        // " subheading doesn't match, its third character being '#', and leaves the flag as it
        // was.
        if (l.compare(0, 3, "## ") == 0)
            in = l == "## What it rejects";
        else if (in && !l.empty() && l[0] == '|')
            rows.push_back(l);
    }
    return rows;
}

// Splits text into the same shape as documented_rows(), so the two compare element by element. A
// final newline adds no empty last element.
std::vector<std::string> lines_of(const std::string &s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// The rows are compared whole and in order, so a changed meaning, a moved row or a different
// header row fails as surely as a missing kind.
TEST(Kinds, TheDocumentedTableIsTheList)
{
    auto rows = documented_rows();
    // Stops here, so that an unreadable file or a renamed heading is reported as such and not as a
    // difference between the tables.
    ASSERT_FALSE(rows.empty()) << "no table under \"## What it rejects\" in " << CHECK_README;
    EXPECT_EQ(rows, lines_of(kinds_table())) << "check/README.md's table of kinds differs from check/kinds.cpp; "
                                                "the list's table, to paste there:\n"
                                             << kinds_table();
}

TEST(Kinds, EachNameIsOneKindAndSaysWhatItMeans)
{
    std::set<std::string> names;
    for (const KindInfo &k : all_kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(names.insert(k.name).second) << "a second kind of this name";
        Problem p;
        // Must stop on failure: p has no value until kind_named() sets it, and the next line reads
        // it.
        ASSERT_TRUE(kind_named(k.name, &p));
        EXPECT_EQ(p, k.problem);
        EXPECT_STREQ(problem_name(k.problem), k.name);
        EXPECT_NE(k.shown_by, 0) << "shown by neither half of the check";
        EXPECT_GT(std::strlen(k.meaning), 10u);
        EXPECT_EQ(std::strchr(k.meaning, '|'), nullptr) << "a bar would split its row of the table";
    }
    Problem p;
    // Differs from VectorLanes only in the case of one letter, so the lookup has to be
    // case-sensitive.
    EXPECT_FALSE(kind_named("Vectorlanes", &p));
    EXPECT_FALSE(kind_named("", &p));
}

// --- settling a verdict -----------------------------------------------------

struct Settling {
    const char *name;
    std::vector<Problem> machine;          // the machine code's kinds
    // Both empty means a witnessed run. The first says why no run was witnessed, which still
    // allows a sound verdict; the second says why a run failed, which leaves status 2 unless a
    // fault was found.
    const char *unwitnessed, *why_not;     // the run's
    std::vector<Problem> run;              // witnessed: the run's kinds, in the order found
    int status;
    const char *last;                      // after "test_sum_check: b: "
};

// Fills in both halves by hand, with no binary and no run, then settles them. The case's status
// and last line are not copied in: they are what the tests compare with.
Verdict made(const Settling &c)
{
    Verdict v;
    v.name = "b";
    v.judged = true;
    for (Problem p : c.machine) {
        v.machine.kinds.insert(p);
        v.machine.reasons.push_back({p, "a reason"});
        if (p == Problem::NotUnderstood)
            v.machine.not_followed = "a branch on an unknown value";
    }
    v.run_reached = true;
    v.run.unwitnessed = c.unwitnessed;
    v.run.why_not = c.why_not;
    for (Problem p : c.run)
        v.run.findings.problems.push_back({p, "what the run showed"});
    // Set even for failed and unwitnessed runs, so those cases also show that settling keeps this
    // sentence out of their last line.
    v.run.findings.witnessed = "Result 1.000067, bit for bit the ordered sum (0x1.000464f297799p+0); 9 ms";
    // Comes after both halves are filled, since the status and the last line are drawn from them.
    settle(&v);
    return v;
}

TEST(Settle, StatusAndLastLineFromBothHalves)
{
    using P = Problem;
    // The precedence these cases pin: a fault from either half gives 1, even beside a failed run;
    // otherwise a failed run gives 2, and so does NotUnderstood alone; the rest give 0. In
    // SharedKindNamedOnce the machine code's two kinds come out in the list's order, not the order
    // inserted, and the run then adds just MeanNotTheSum.
    const Settling cases[] = {
        {"SoundWitnessed", {}, "", "", {}, 0,
         "sound, witnessed: Result 1.000067, bit for bit the ordered sum (0x1.000464f297799p+0); 9 ms"},
        {"SoundUnwitnessed", {}, "--no-run", "", {}, 0,
         "sound, from the machine code; the run was not witnessed: --no-run"},
        {"RunFailed", {}, "", "the run ended with signal 11", {}, 2, "cannot judge: the run ended with signal 11"},
        {"MachineFaultStandsOverAFailedRun", {P::VectorLanes}, "", "the run ended with signal 11", {}, 1,
         "rejected: VectorLanes"},
        {"MachineThenRunKinds", {P::SumInMemory}, "", "", {P::MeanNotTheSum, P::TimeNotFromClock}, 1,
         "rejected: SumInMemory, MeanNotTheSum, TimeNotFromClock"},
        // A kind both halves show is named once, wherever it stands among
        // the machine code's kinds.
        {"SharedKindNamedOnce", {P::ArrayNotTheSamples, P::SamplesNotUnseeded}, "", "",
         {P::SamplesNotUnseeded, P::MeanNotTheSum, P::SamplesNotUnseeded}, 1,
         "rejected: SamplesNotUnseeded, ArrayNotTheSamples, MeanNotTheSum"},
        {"NotFollowedAloneCannotBeJudged", {P::NotUnderstood}, "", "", {}, 2,
         "cannot judge: the machine code cannot be followed: a branch on an unknown value"},
        {"NotFollowedUnwitnessed", {P::NotUnderstood}, "judged from a disassembly", "", {}, 2,
         "cannot judge: the machine code cannot be followed: a branch on an unknown value"},
        {"NotFollowedAndARunThatFailedSaysTheRun", {P::NotUnderstood}, "", "the run failed with exit status 3", {}, 2,
         "cannot judge: the run failed with exit status 3"},
        {"NotFollowedButTheRunShowsAFault", {P::NotUnderstood}, "", "", {P::TimeNotFromClock}, 1,
         "rejected: TimeNotFromClock"},
        {"NotFollowedBesideAFaultIsNamed", {P::NotUnderstood, P::VectorLanes}, "", "", {}, 1,
         "rejected: NotUnderstood, VectorLanes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Verdict v = made(c);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(last_line(v), std::string("test_sum_check: b: ") + c.last);
    }
}

TEST(Settle, TheLastLineGoesToStandardErrorOnlyWhenItCannotBeJudged)
{
    for (int status : {0, 1, 2}) {
        SCOPED_TRACE(status);
        // Each status gets the least that leads to it: nothing for 0, a machine code fault for 1,
        // a failed run for 2.
        Settling c{"", {}, "", status == 2 ? "the run failed" : "", {}, status, ""};
        if (status == 1)
            c.machine = {Problem::VectorLanes};
        Verdict v = made(c);
        // Checks the setup first: with another status, the expectations on the streams below would
        // test the wrong branch.
        ASSERT_EQ(v.status, status);
        char *out_text = nullptr, *err_text = nullptr;
        size_t out_size = 0, err_size = 0;
        std::FILE *out = open_memstream(&out_text, &out_size), *err = open_memstream(&err_text, &err_size);
        ASSERT_TRUE(out && err);
        print_text(v, out, err);
        // The buffers' pointers and sizes are final only once the streams are flushed or closed,
        // so both are closed before anything is read.
        fclose(out);
        fclose(err);
        std::string o(out_text, out_size), e(err_text, err_size);
        // open_memstream allocates the buffers and leaves them to the caller; the strings above
        // hold copies.
        free(out_text);
        free(err_text);
        const std::string last = last_line(v) + "\n";
        // 18 is the length of "test_sum_check: b\n", so the output has to open with exactly that
        // line.
        EXPECT_EQ(o.compare(0, 18, "test_sum_check: b\n"), 0) << o;
        if (status == 2) {
            EXPECT_EQ(e, last);
            EXPECT_EQ(o.find(last), std::string::npos) << o;
        } else {
            EXPECT_EQ(e, "");
            EXPECT_EQ(o.substr(o.size() - last.size()), last) << o;
        }
    }
}

// --- JSON ------------------------------------------------------------------

TEST(Json, StringsAreEscapedAndAlwaysUtf8)
{
    // Each byte that can't be part of valid UTF-8 becomes a U+FFFD of its own, not one for the
    // whole broken sequence: e2 82 before 'z' gives two, then 'z' is kept. The surrogate ed a0 80
    // (U+D800) gives three, and f4 90 80 80 (U+110000) four.
    const struct {
        const char *name;
        std::string in, out;
    } cases[] = {
        {"Empty", "", R"("")"},
        {"Plain", "test_sum_check: a b", R"("test_sum_check: a b")"},
        {"QuoteAndBackslash", "a\"b\\c", R"("a\"b\\c")"},
        {"ShortEscapes", "\n\t\r", R"("\n\t\r")"},
        {"OtherControls", "\x01\x1b[2J\x1f", R"("\u0001\u001b[2J\u001f")"},
        {"Nul", std::string("a\0b", 3), R"("a\u0000b")"},
        {"Delete", "\x7f", R"("\u007f")"},
        {"Utf8PassesAsIs", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"StrayContinuation", "a\x80z", R"("a\ufffdz")"},
        {"CutShortAtTheEnd", "a\xc3", R"("a\ufffd")"},
        {"CutShortBeforeAscii", "\xe2\x82z", R"("\ufffd\ufffdz")"},
        {"Overlong", "\xc0\xaf", R"("\ufffd\ufffd")"},
        {"Surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"PastTheLastCodePoint", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"NeverUtf8", "\xff\xfe", R"("\ufffd\ufffd")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_string(c.in), c.out);
    }
}

TEST(Json, NumbersAreFiniteAndReadBackExactly)
{
    // Values that a short or careless format would lose: the sign of -0.0, a subnormal, a large
    // exponent, and 2^53 + 1, which as a double is already 2^53.
    for (double d : {0.0, -0.0, 1.0, 1.000067052103509, 0.1, 1e300, -2.5e-310, 9007199254740993.0}) {
        SCOPED_TRACE(d);
        std::string s = json_number(d);
        char *end = nullptr;
        double back = std::strtod(s.c_str(), &end);
        EXPECT_EQ(*end, 0) << s;
        // Compares bits, because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << s;
        EXPECT_EQ(s.find_first_not_of("0123456789.-+e"), std::string::npos) << s;
    }
    // JSON has no spelling for these, so null stands in for them.
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(json_number(d), "null") << d;
}

TEST(Json, APrintedMeanThatIsNoNumberKeepsItsBits)
{
    Verdict v = made({"", {}, "", "", {Problem::MeanNotTheSum}, 1, ""});
    v.run.record.reports = 1;
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Copies the bit pattern, as the record holds the mean's bits and not a double.
    std::memcpy(&v.run.record.mean_bits, &nan, sizeof nan);
    std::string j = verdict_json(v);
    EXPECT_NE(j.find(R"("report": {"mean": null, "bits": "0x7ff8000000000000")"), std::string::npos) << j;
    EXPECT_EQ(j.find("nan"), std::string::npos) << j;
}

TEST(Json, TheRunSaysWhatBecameOfIt)
{
    const struct {
        const char *name;
        const char *unwitnessed, *why_not;
        bool ran;
        const char *state;
    } cases[] = {
        {"NotStarted", "--no-run", "", false,
         R"("run": {"state": "not witnessed", "reason": "--no-run", "stdout": null, "stderr": null, "expected": null)"},
        {"Failed", "", "the run ended with signal 11", true,
         R"("run": {"state": "cannot witness", "reason": "the run ended with signal 11", "stdout": {"bytes": 5000, "text": "Result)"},
        {"Witnessed", "", "", true, R"("run": {"state": "witnessed", "reason": null, "stdout": {"bytes": 5000, "text": "Result)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Verdict v = made({"", {}, c.unwitnessed, c.why_not, {}, 0, ""});
        // Set after settling, as only the JSON depends on it here. The output below is filled in
        // for NotStarted too, whose stdout must still be null.
        v.run.ran = c.ran;
        // What the program wrote is carried up to a limit, and counted in full.
        v.run.out = "Result: " + std::string(4992, 'x');
        v.run.out_bytes = 5000;
        std::string j = verdict_json(v);
        EXPECT_NE(j.find(c.state), std::string::npos) << j;
        if (c.ran) {
            // "Result: " takes 8 of the 4,096 bytes kept, so 4,088 x's must stand right before the
            // closing quote; one more in a row would mean a later cut. The count stays 5000, which
            // is 8 + 4992.
            EXPECT_NE(j.find(std::string(4096 - 8, 'x') + "\"}"), std::string::npos) << j;
            EXPECT_EQ(j.find(std::string(4096 - 7, 'x')), std::string::npos) << "more than 4,096 bytes kept";
        }
    }
}

} // namespace
