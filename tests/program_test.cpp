// The built program, run as a process: what reaches its standard output and
// standard error, and its exit status.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include "program_test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

namespace {

enum class Out { Pipe, DevFull, Closed };

struct Outcome {
    std::string out, err;
    int status = -1; // exit status, or -1 if it did not exit normally
};

std::string drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t k;
    while ((k = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, (size_t)k);
    close(fd);
    return s;
}

// fake_clock: when set, the program's clock() readings, through the preloaded
// stand-in.
Outcome run(Out out, const char *fake_clock, std::vector<std::string> args = {})
{
    int o[2], e[2];
    if (pipe(o) != 0 || pipe(e) != 0)
        ADD_FAILURE() << "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        if (out == Out::Pipe) {
            dup2(o[1], 1);
        } else if (out == Out::DevFull) {
            int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            close(fd);
        } else {
            close(1);
        }
        dup2(e[1], 2);
        close(o[0]); close(o[1]); close(e[0]); close(e[1]);
        if (fake_clock) {
            setenv("LD_PRELOAD", FAKE_CLOCK_LIB, 1);
            setenv("FAKE_CLOCK", fake_clock, 1);
        }
        std::vector<char *> argv{const_cast<char *>(TEST_SUM_EXE)};
        for (auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(TEST_SUM_EXE, argv.data());
        _exit(127);
    }
    close(o[1]);
    close(e[1]);
    Outcome r;
    r.out = drain(o[0]);
    r.err = drain(e[0]);
    int st;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// What the report should say for the samples of an unseeded generator, which
// starts as if seeded with 1; computed here with the program's own functions.
std::string expected_mean()
{
    srand(1);
    double total = sum2(10000000, random_array_10million());
    char buf[64];
    snprintf(buf, sizeof buf, "%f", total / 10000000.0);
    return buf;
}

TEST(Program, ReportsTheMeanAndTheProcessorTimeOfThePass)
{
    Outcome r = run(Out::Pipe, nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex("Result: ([0-9]+\\.[0-9]{6}) \\| time : ([0-9]+) miliseconds \n")))
        << "got: " << r.out;
    EXPECT_EQ(m[1].str(), expected_mean());
    // Doubled samples from [0, 1] average close to 1.
    EXPECT_NEAR(std::stod(m[1].str()), 1.0, 0.01);
}

struct Case {
    const char *name;
    Out out;
    const char *fake_clock;
    std::vector<std::string> args;
    int status;
    std::string out_text; // "{mean}" stands for the expected mean
    std::string err_text;
};

const char *const no_clock = "test_sum: the processor-time clock is unavailable\n";

const Case cases[] = {
    // Ticks are microseconds, truncated to whole milliseconds.
    {"JustUnderOneMillisecondIsZero", Out::Pipe, "1000,1999", {}, 0, "Result: {mean} | time : 0 miliseconds \n", ""},
    {"JustUnderTwoMillisecondsIsOne", Out::Pipe, "1000,2999", {}, 0, "Result: {mean} | time : 1 miliseconds \n", ""},
    {"ArgumentsAreIgnored", Out::Pipe, "0,9000", {"--help", "-v", "x"}, 0, "Result: {mean} | time : 9 miliseconds \n", ""},
    {"FirstReadingFails", Out::Pipe, "-1,5000", {}, 1, "", no_clock},
    {"SecondReadingFails", Out::Pipe, "5000,-1", {}, 1, "", no_clock},
    {"FullDevice", Out::DevFull, "0,0", {}, 1, "", "test_sum: cannot write the report: No space left on device\n"},
    {"ClosedStandardOutput", Out::Closed, "0,0", {}, 1, "", "test_sum: cannot write the report: Bad file descriptor\n"},
};

// Named in test output by its name, not its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class ProgramRun : public testing::TestWithParam<Case> {};

TEST_P(ProgramRun, WritesExactlyWhatItShould)
{
    const Case &c = GetParam();
    std::string want = c.out_text;
    size_t at = want.find("{mean}");
    if (at != std::string::npos)
        want.replace(at, 6, expected_mean());
    Outcome r = run(c.out, c.fake_clock, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.err, c.err_text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRun, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace
