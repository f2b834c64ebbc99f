// The built program, run as a process: what reaches its standard output and
// standard error, its exit status, and what it calls in which order.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include "program_test_paths.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

// The program's fixed workload size.
const size_t samples = 10000000;

// Generous: an instrumented (sanitizer) build runs many times slower.
const int timeout_ms = 120 * 1000;

enum class Out {
    Pipe,
    DevFull,
    Closed,
    FailsAtClose, // a pipe whose close(1) fails with EIO, as some file systems report a lost write
};

struct Launch {
    Out out = Out::Pipe;
    const char *fake_clock = nullptr; // when set, the clock readings, from the preloaded stand-in
    bool record_calls = false;        // record the program's rand/srand/clock calls with the stand-in
    std::vector<std::string> args;
};

struct Outcome {
    std::string out, err;
    int status = -1;   // exit status, or -1 if it did not exit normally
    std::string calls; // the stand-in's record, when asked for
};

// Makes close(1), and only that, fail with EIO from now on, across exec.
bool fail_close_of_stdout()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])), // low half of the fd
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
    };
    struct sock_fprog prog = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// What the child tells the parent when it cannot get as far as running the
// program; the pipe it goes through closes on a successful exec.
struct ChildError {
    const char *step;
    int err;
};

// Runs path with the launch's arguments; anything that keeps it from running
// to its end fails the test.
Outcome run_path(const char *path, const Launch &s, int timeout = timeout_ms)
{
    Outcome r;

    // Everything the child needs is made here: after fork it only calls
    // what is safe there.
    std::vector<std::string> env_text;
    for (char **e = environ; *e; ++e) {
        std::string v = *e;
        bool ours = false;
        for (const char *name : {"LD_PRELOAD=", "FAKE_CLOCK=", "STAND_IN_CALLS=", "ASAN_OPTIONS="})
            ours = ours || v.rfind(name, 0) == 0;
        if (!ours)
            env_text.push_back(v);
    }
    // The loader splits LD_PRELOAD at blanks and colons, so the stand-in is
    // opened here and handed over as a descriptor: the child finds it at
    // /proc/self/fd/N whatever the build path holds.
    int lib = -1;
    std::string calls_path;
    if (s.fake_clock || s.record_calls) {
        lib = open(STAND_IN_LIB, O_RDONLY); // no O_CLOEXEC: the child must inherit it
        if (lib < 0) {
            ADD_FAILURE() << "cannot open the stand-in " << STAND_IN_LIB << ": " << strerror(errno);
            return r;
        }
        env_text.push_back("LD_PRELOAD=/proc/self/fd/" + std::to_string(lib));
        // AddressSanitizer insists on coming first in the library order, so
        // that nothing before it hides a function it intercepts. The stand-in
        // defines only rand, srand and clock, which it does not intercept.
        const char *asan = getenv("ASAN_OPTIONS");
        env_text.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                           "verify_asan_link_order=0");
        if (s.fake_clock)
            env_text.push_back(std::string("FAKE_CLOCK=") + s.fake_clock);
    } else if (const char *asan = getenv("ASAN_OPTIONS")) {
        env_text.push_back(std::string("ASAN_OPTIONS=") + asan);
    }
    if (s.record_calls) {
        std::string tmpl = testing::TempDir() + "test_sum_calls_XXXXXX";
        int fd = mkstemp(&tmpl[0]);
        if (fd < 0) {
            ADD_FAILURE() << "cannot make a file for the call record: " << strerror(errno);
            close(lib);
            return r;
        }
        close(fd);
        calls_path = tmpl;
        env_text.push_back("STAND_IN_CALLS=" + calls_path);
    }
    std::vector<char *> envp;
    for (auto &v : env_text)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);
    std::vector<std::string> arg_text{path};
    arg_text.insert(arg_text.end(), s.args.begin(), s.args.end());
    std::vector<char *> argv;
    for (auto &a : arg_text)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    auto cleanup = [&] {
        if (lib >= 0)
            close(lib);
        if (!calls_path.empty())
            unlink(calls_path.c_str());
    };

    int full = -1;
    if (s.out == Out::DevFull && (full = open("/dev/full", O_WRONLY | O_CLOEXEC)) < 0) {
        ADD_FAILURE() << "cannot open /dev/full: " << strerror(errno);
        cleanup();
        return r;
    }
    // All close on exec; dup2 clears that on the copies the child keeps.
    int o[2], e[2], x[2];
    if (pipe2(o, O_CLOEXEC) != 0 || pipe2(e, O_CLOEXEC) != 0 || pipe2(x, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed: " << strerror(errno);
        cleanup();
        return r;
    }
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << strerror(errno);
        for (int fd : {o[0], o[1], e[0], e[1], x[0], x[1], full})
            if (fd >= 0)
                close(fd);
        cleanup();
        return r;
    }
    if (pid == 0) {
        ChildError ce{"dup2", 0};
        bool ok = dup2(e[1], 2) == 2;
        if (ok && s.out == Out::Closed)
            close(1);
        else if (ok)
            ok = dup2(s.out == Out::DevFull ? full : o[1], 1) == 1;
        if (ok && s.out == Out::FailsAtClose) {
            ce.step = "seccomp";
            ok = fail_close_of_stdout();
        }
        if (ok) {
            ce.step = "exec";
            execve(path, argv.data(), envp.data());
        }
        ce.err = errno;
        (void)!write(x[1], &ce, sizeof ce);
        _exit(127);
    }
    for (int fd : {o[1], e[1], x[1], full})
        if (fd >= 0)
            close(fd);

    ChildError ce;
    ssize_t k;
    while ((k = read(x[0], &ce, sizeof ce)) < 0 && errno == EINTR) {
    }
    close(x[0]);
    if (k == (ssize_t)sizeof ce)
        ADD_FAILURE() << "cannot run " << path << ": " << ce.step << " failed: " << strerror(ce.err);

    // Both pipes at once: a child that fills one while the other is being
    // read to its end would otherwise wait forever.
    long long deadline = now_ms() + timeout;
    struct pollfd p[2] = {{o[0], POLLIN, 0}, {e[0], POLLIN, 0}};
    std::string *text[2] = {&r.out, &r.err};
    int open_pipes = 2;
    bool timed_out = false;
    while (open_pipes > 0) {
        long long left = deadline - now_ms();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        int n = poll(p, 2, (int)left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ADD_FAILURE() << "poll failed: " << strerror(errno);
            timed_out = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t got = read(p[i].fd, buf, sizeof buf);
            if (got > 0) {
                text[i]->append(buf, (size_t)got);
            } else if (got == 0 || errno != EINTR) {
                close(p[i].fd);
                p[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int st = 0;
    pid_t done = 0;
    while (!timed_out && (done = waitpid(pid, &st, WNOHANG)) == 0) {
        if (now_ms() >= deadline)
            timed_out = true;
        else
            poll(nullptr, 0, 10);
    }
    if (timed_out) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        ADD_FAILURE() << path << " did not finish within " << timeout << " ms and was killed";
    }
    for (auto &q : p)
        if (q.fd >= 0)
            close(q.fd);
    r.status = !timed_out && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (!calls_path.empty())
        r.calls = read_file(calls_path);
    cleanup();
    return r;
}

Outcome run(const Launch &s) { return run_path(TEST_SUM_EXE, s); }

// What the report should say for the samples of an unseeded generator, which
// starts as if seeded with 1; computed once, with the program's own functions.
const std::string &expected_mean()
{
    static const std::string mean = [] {
        srand(1);
        double total = sum2(samples, random_array_10million());
        char buf[64];
        snprintf(buf, sizeof buf, "%f", total / (double)samples);
        return std::string(buf);
    }();
    return mean;
}

TEST(Program, ReportsTheMeanAndTheProcessorTimeOfThePass)
{
    Outcome r = run(Launch{});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex("Result: ([0-9]+\\.[0-9]{6}) \\| time : ([0-9]+) miliseconds \n")))
        << "got: " << r.out;
    EXPECT_EQ(m[1].str(), expected_mean());
    // Doubled samples from [0, 1] average close to 1.
    EXPECT_NEAR(std::stod(m[1].str()), 1.0, 0.01);
}

// The printed mean hardly moves when the samples shift by a draw or two, so
// the order is checked where it happens: in the program's calls.
TEST(Program, DrawsEverySampleUnseededThenReadsTheClockAroundTheKernelOnly)
{
    Launch s;
    s.record_calls = true;
    Outcome r = run(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // No srand at all, one rand per sample, then the two readings back to
    // back (the kernel draws nothing) and no call after them.
    EXPECT_EQ(r.calls, "rand " + std::to_string(samples) + "\nclock 2\n");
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
const char *const bad_clock = "test_sum: the processor-time clock gave impossible readings\n";

const Case cases[] = {
    // Ticks are microseconds, truncated to whole milliseconds.
    {"JustUnderOneMillisecondIsZero", Out::Pipe, "1000,1999", {}, 0, "Result: {mean} | time : 0 miliseconds \n", ""},
    {"JustUnderTwoMillisecondsIsOne", Out::Pipe, "1000,2999", {}, 0, "Result: {mean} | time : 1 miliseconds \n", ""},
    {"ArgumentsAreIgnored", Out::Pipe, "0,9000", {"--help", "-v", "x"}, 0, "Result: {mean} | time : 9 miliseconds \n", ""},
    // Sound pairs at the ends of the range of readings and of the report's int.
    {"ReadingsNearTheTopOfTheirRange", Out::Pipe, "9223372036854774807,9223372036854775807", {}, 0, "Result: {mean} | time : 1 miliseconds \n", ""},
    {"LongestPassAnIntHolds", Out::Pipe, "1000,2147483648999", {}, 0, "Result: {mean} | time : 2147483647 miliseconds \n", ""},
    {"FirstReadingFails", Out::Pipe, "-1,5000", {}, 1, "", no_clock},
    {"SecondReadingFails", Out::Pipe, "5000,-1", {}, 1, "", no_clock},
    // Readings no working clock gives.
    {"EndBeforeStart", Out::Pipe, "5000000,1000", {}, 1, "", bad_clock},
    {"OneMillisecondTooLongForAnInt", Out::Pipe, "1000,2147483649000", {}, 1, "", bad_clock},
    // 2^32 ms + 9 ms: truncated to 32 bits it would pass for 9 ms.
    {"DifferenceWrapsAnInt", Out::Pipe, "1000,4294967306000", {}, 1, "", bad_clock},
    // end - start overflows a signed clock_t.
    {"WholeRangeOfReadings", Out::Pipe, "-9223372036854775808,9223372036854775807", {}, 1, "", bad_clock},
    {"FullDevice", Out::DevFull, "0,0", {}, 1, "", "test_sum: cannot write the report: No space left on device\n"},
    {"ClosedStandardOutput", Out::Closed, "0,0", {}, 1, "", "test_sum: cannot write the report: Bad file descriptor\n"},
    // The line got into the pipe, but the close says the write was lost.
    {"WriteErrorShownOnlyAtClose", Out::FailsAtClose, "0,0", {}, 1, "Result: {mean} | time : 0 miliseconds \n",
     "test_sum: cannot write the report: Input/output error\n"},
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
    Launch s;
    s.out = c.out;
    s.fake_clock = c.fake_clock;
    s.args = c.args;
    Outcome r = run(s);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.err, c.err_text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRun, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The runner itself: a program that cannot start or never ends must fail the
// test that ran it, not pass it with empty output or hang the suite.
void run_missing_program() { run_path("/nonexistent/test_sum", Launch{}); }

void run_hanging_program()
{
    Launch s;
    s.args = {"60"};
    run_path("/bin/sleep", s, 300);
}

TEST(ProcessRunner, FailsWhenTheProgramCannotStart)
{
    EXPECT_NONFATAL_FAILURE(run_missing_program(), "exec failed: No such file or directory");
}

TEST(ProcessRunner, KillsAndFailsAHungProgram)
{
    EXPECT_NONFATAL_FAILURE(run_hanging_program(), "did not finish within 300 ms and was killed");
}

} // namespace
