// A build's timed loop beside the benchmark's pass from memory, as the
// check's decoder shows them: equal where the two are built alike, and
// not where the flags or the code differ.
#include "model/loop.h"
#include "loop_test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace sumcheck;

namespace {

// Loads built programs, finds the head of one loop in each and compares the loops' decoded text as
// lists of strings. Loading, finding the head and calling loop_at must happen in that order, since
// each works on the result before it. lines_of wraps these steps for the comparison of builds; the
// next test repeats them by hand because it also needs the loop's path, and the last drives
// print_loop to check how failures are reported.
const char whole_pass[] = "_Z10sum2_wholemPKd";

// The builds compared are g++ 12's, "" where it is missing.
#define SKIP_WITHOUT_THE_BUILDS()                                                                                      \
    if (!*LOOP_PROGRAM_O2)                                                                                             \
    GTEST_SKIP() << "g++-12, which makes the builds compared here, is not installed"

// An empty function name selects the timed region, which is found by running the program; any
// other name is looked up directly. Failures are recorded with EXPECT, since ASSERT cannot be used
// in a function that returns a value, so the caller goes on and must test for an empty result.
std::vector<std::string> lines_of(const std::string &path, const std::string &function)
{
    auto p = Program::load(path);
    EXPECT_TRUE(p.ok()) << path << ": " << p.error;
    if (!p.ok())
        return {};
    Result<uint64_t> head;
    if (function.empty()) {
        auto ran = run_timed_region(p.value);
        EXPECT_TRUE(ran.ok()) << ran.error;
        // Carrying the run's error into head lets the check below report it with the path.
        head = ran.ok() ? timed_loop_head(ran.value) : failure<uint64_t>(ran.error);
    } else {
        head = function_loop_head(p.value, function);
    }
    EXPECT_TRUE(head.ok()) << path << ": " << head.error;
    if (!head.ok())
        return {};
    auto loop = loop_at(p.value, head.value);
    EXPECT_TRUE(loop.ok()) << path << ": " << loop.error;
    return loop.value.lines;
}

std::string shown(const std::vector<std::string> &lines)
{
    std::string s;
    for (const auto &l : lines)
        s += "  " + l + "\n";
    return s;
}

TEST(SameLoop, TheProgramAndTheBenchmarksPassAreTheSameCodeOnlyWhenBuiltAlike)
{
    // GTEST_SKIP returns from the function it expands in, so this must stand in the test body,
    // ahead of the first load.
    SKIP_WITHOUT_THE_BUILDS();
    const struct {
        const char *what, *program, *pass;
        bool same;
    } cases[] = {
        {"both at -O2", LOOP_PROGRAM_O2, LOOP_WHOLE_PASS_O2, true},
        {"the pass at -O1", LOOP_PROGRAM_O2, LOOP_WHOLE_PASS_O1, false},
        {"a build that reorders the sum", FIXTURE_REASSOCIATED, LOOP_WHOLE_PASS_O2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto program = lines_of(c.program, ""), pass = lines_of(c.pass, whole_pass);
        // Two failed lookups would compare equal and satisfy the first case, so empty lists stop
        // the test here.
        ASSERT_FALSE(program.empty());
        ASSERT_FALSE(pass.empty());
        EXPECT_EQ(program == pass, c.same) << "program:\n" << shown(program) << "pass:\n" << shown(pass);
    }
}

// The lines name no address and no register: the loop's head, its branch
// back and the registers are what differ between two builds of one loop.
TEST(SameLoop, TheLinesNameNoAddressAndNoRegister)
{
    SKIP_WITHOUT_THE_BUILDS();
    auto p = Program::load(LOOP_PROGRAM_O2);
    ASSERT_TRUE(p.ok()) << p.error;
    auto ran = run_timed_region(p.value);
    ASSERT_TRUE(ran.ok()) << ran.error;
    auto head = timed_loop_head(ran.value);
    ASSERT_TRUE(head.ok()) << head.error;
    auto loop = loop_at(p.value, head.value);
    ASSERT_TRUE(loop.ok()) << loop.error;
    // A path of 5 gives 6 lines: lines[4] is the branch back and lines[5] what is carried. The
    // indexing below relies on this, hence ASSERT.
    ASSERT_EQ(loop.value.lines.size(), loop.value.path.size() + 1); // and what the iteration carries
    EXPECT_EQ(loop.value.lines[loop.value.path.size() - 1], "jnz loop+0");
    EXPECT_EQ(loop.value.lines.back().rfind("carried in0=", 0), 0u) << loop.value.lines.back();
    for (const auto &l : loop.value.lines)
        for (const char *name : {"rax", "rdx", "rsi", "rdi", "xmm", "rip", "main"})
            EXPECT_EQ(l.find(name), std::string::npos) << l;
}

TEST(SameLoop, WhatHasNoLoopToShowSaysWhy)
{
    SKIP_WITHOUT_THE_BUILDS();
    const struct {
        const char *what, *path, *function, *error;
    } cases[] = {
        {"no such function", LOOP_WHOLE_PASS_O2, "_Z7nothingv", "no function _Z7nothingv"},
        {"a function without a loop", LOOP_WHOLE_PASS_O2, "_Z6rand01v", "_Z6rand01v has no loop"},
        {"a main with no clock reading", LOOP_WHOLE_PASS_O2, "", "no timed region"},
        {"not a program", __FILE__, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE *out = std::tmpfile(), *err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(print_loop(out, err, c.path, c.function), 2);
        char text[512] = {};
        std::rewind(err);
        size_t n = std::fread(text, 1, sizeof text - 1, err);
        std::string said(text, n);
        // Writing advances the position, so 0 means nothing reached out.
        EXPECT_EQ(std::ftell(out), 0L) << "printed a loop";
        EXPECT_EQ(said.rfind(std::string("test_sum_check: ") + c.path + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        // The first newline must be the last character. For empty text both sides are npos, so the
        // prefix check above is what rules out silence.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        std::fclose(out);
        std::fclose(err);
    }
}

} // namespace
