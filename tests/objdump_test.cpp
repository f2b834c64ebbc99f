// The disassembler call, with shell scripts standing in for objdump: what it
// passes, what it returns, and that a failing tool is never taken for a
// working one, whatever the calling process has done to its descriptors and
// to SIGCHLD.
#include "scratch.h"
#include "timed_region.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory of its own for each test's script, removed afterwards.
class Tool : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        dir_ = scratch::make_dir("test_sum_objdump_", &error);
        ASSERT_NE(dir_, "") << error;
    }
    void TearDown() override
    {
        if (!script_.empty())
            unlink(script_.c_str());
        if (!dir_.empty())
            rmdir(dir_.c_str());
    }
    // An executable shell script with this body.
    std::string script(const std::string &body)
    {
        script_ = dir_ + "/objdump";
        FILE *f = fopen(script_.c_str(), "w");
        EXPECT_NE(f, nullptr) << strerror(errno);
        if (!f)
            return script_;
        fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
        fclose(f);
        chmod(script_.c_str(), 0755);
        return script_;
    }

private:
    std::string dir_, script_;
};

// The calling process as a test, a terminal or a CI service may leave it.
enum class Caller { AsUsual, ChildSignalIgnored, InputAndOutputClosed, AllThreeClosed };

// Puts the caller into that state and takes it back out when dropped. The
// suite's own output goes to the saved descriptors meanwhile.
class CallerState {
public:
    explicit CallerState(Caller c)
    {
        if (c == Caller::ChildSignalIgnored) {
            struct sigaction ign = {};
            ign.sa_handler = SIG_IGN;
            sigaction(SIGCHLD, &ign, &old_signal_);
            signal_changed_ = true;
        }
        int closed = c == Caller::InputAndOutputClosed ? 2 : c == Caller::AllThreeClosed ? 3 : 0;
        for (int fd = 0; fd < closed; ++fd) {
            saved_[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
            close(fd);
        }
    }
    ~CallerState()
    {
        for (int fd = 0; fd < 3; ++fd)
            if (saved_[fd] >= 0) {
                dup2(saved_[fd], fd);
                close(saved_[fd]);
            }
        if (signal_changed_)
            sigaction(SIGCHLD, &old_signal_, nullptr);
    }
    CallerState(const CallerState &) = delete;
    CallerState &operator=(const CallerState &) = delete;

private:
    int saved_[3] = {-1, -1, -1};
    struct sigaction old_signal_;
    bool signal_changed_ = false;
};

struct Case {
    const char *name;
    Caller caller;
    const char *body; // the script standing in for objdump
    const char *out;  // what disassemble returns; "" when it must fail
    const char *why;  // a part of the reason it gives then
};

const Case cases[] = {
    // The arguments come through one by one, the binary's blanks and colons
    // untouched.
    {"PassesItsArguments", Caller::AsUsual, "printf '[%s]' \"$@\"", "[-d][--no-show-raw-insn][-w][/a b:c/t'x]", ""},
    {"ArgumentsWithOutputClosed", Caller::InputAndOutputClosed, "printf '[%s]' \"$@\"",
     "[-d][--no-show-raw-insn][-w][/a b:c/t'x]", ""},
    {"ArgumentsWithAllThreeClosed", Caller::AllThreeClosed, "printf '[%s]' \"$@\"",
     "[-d][--no-show-raw-insn][-w][/a b:c/t'x]", ""},
    // Standard input is empty, not the caller's terminal or a closed slot.
    {"ReadsNothingFromStandardInput", Caller::AsUsual, "cat; echo read", "read\n", ""},
    {"ReadsNothingWithInputClosed", Caller::AllThreeClosed, "cat; echo read", "read\n", ""},
    // Output and errors on both streams, more than a pipe holds.
    {"ReadsBothStreamsAtOnce", Caller::AsUsual, "seq 100000 >&2; echo done", "done\n", ""},
    {"FailureWithItsMessage", Caller::AsUsual, "echo half; echo 'not an object' >&2; exit 1", "",
     "with exit status 1: not an object"},
    {"FailureWithSignalIgnored", Caller::ChildSignalIgnored, "echo half; exit 1", "", "with exit status 1"},
    {"SuccessWithSignalIgnored", Caller::ChildSignalIgnored, "echo whole", "whole\n", ""},
    {"FailureWithAllThreeClosed", Caller::AllThreeClosed, "echo half; exit 2", "", "with exit status 2"},
    {"KilledBySignal", Caller::AsUsual, "echo half; kill -9 $$", "", "with signal 9"},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Disassemble : public Tool, public testing::WithParamInterface<Case> {};

TEST_P(Disassemble, ReturnsTheToolsOutputOnlyWhenItSucceeded)
{
    const Case &c = GetParam();
    std::string tool = script(c.body);
    std::string error, out;
    {
        CallerState state(c.caller);
        out = disassemble(tool, "/a b:c/t'x", &error);
    }
    EXPECT_EQ(out, c.out);
    if (*c.out)
        EXPECT_EQ(error, "");
    else
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, Disassemble, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST_F(Tool, LeavesTheCallersSignalHandlingAsItWas)
{
    std::string tool = script("true");
    struct sigaction ign = {}, old, after;
    ign.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ign, &old);
    std::string error;
    disassemble(tool, "x", &error);
    sigaction(SIGCHLD, &old, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST(DisassembleStart, SaysWhenTheToolCannotRun)
{
    std::string error;
    EXPECT_EQ(disassemble("/nonexistent/objdump", "x", &error), "");
    EXPECT_EQ(error, "cannot run /nonexistent/objdump: No such file or directory");
}

} // namespace
