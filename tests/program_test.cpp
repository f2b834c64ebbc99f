// The built program, run as a process: what reaches its standard output and
// standard error, its exit status, and what it calls in which order.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include "program_test_paths.h"

#include "run/child.h"
#include "helpers.h"
#include "patterns.h"
#include "scratch.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
    const char *stand_in = STAND_IN_LIB;
    std::vector<std::string> args;
};

// Its status is -1 if it did not exit normally.
struct Launched : Outcome {
    std::string calls; // the stand-in's record, when it was preloaded
    std::string skip;  // why this machine cannot run the launch at all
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

Fd open_high(const char *path, int flags) { return Fd(above_standard(open(path, flags | O_CLOEXEC))); }

// A closed 0, 1 or 2 would be taken by the next file opened, and what the
// suite prints or a child inherits would then go to that file.
bool keep_standard_descriptors_open()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        int null = open("/dev/null", O_RDWR); // the lowest free slot: this one
        if (null < 0)
            return false;
        if (null != fd)
            close(null);
    }
    return true;
}
const bool standard_descriptors_open = keep_standard_descriptors_open();

// What the child tells the parent when it cannot get as far as running the
// program; the pipe it goes through closes on a successful exec.
struct ChildError {
    const char *step;
    int err;
};

// How prctl says that this kernel or its sandbox offers no seccomp filters.
bool seccomp_unavailable(int err) { return err == EINVAL || err == ENOSYS || err == EPERM || err == EACCES; }

// Runs path with the launch's arguments; anything that keeps it from running
// to its end fails the test, and what this machine cannot set up at all is
// returned as a reason to skip it.
Launched run_path(const char *path, const Launch &s, int timeout = timeout_ms)
{
    Launched r;
    // A standard descriptor closed since the suite started is left closed:
    // every descriptor opened here goes above 2 by itself.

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
    bool preload = s.fake_clock || s.record_calls;
    Fd lib;
    std::string calls_dir, calls_path;
    auto remove_record = [&] {
        if (!calls_path.empty())
            unlink(calls_path.c_str());
        if (!calls_dir.empty())
            rmdir(calls_dir.c_str());
    };
    struct Guard {
        std::function<void()> f;
        ~Guard() { f(); }
    } record_guard{remove_record};
    if (preload) {
        lib = open_high(s.stand_in, O_RDONLY);
        if (!lib) {
            ADD_FAILURE() << "cannot open the stand-in " << s.stand_in << ": " << strerror(errno);
            return r;
        }
        std::string fd_path = "/proc/self/fd/" + std::to_string(lib.get());
        struct stat seen, opened;
        bool found = stat(fd_path.c_str(), &seen) == 0;
        std::string why = found ? "it names another file" : strerror(errno);
        if (!found || fstat(lib.get(), &opened) != 0 || seen.st_dev != opened.st_dev || seen.st_ino != opened.st_ino) {
            r.skip = "the stand-in is preloaded as " + fd_path + ", and /proc/self/fd does not show it here (" + why +
                     ")";
            return r;
        }
        env_text.push_back("LD_PRELOAD=" + fd_path);
        // AddressSanitizer insists on coming first in the library order, so
        // that nothing before it hides a function it intercepts. The stand-in
        // defines only rand, srand and clock, which it does not intercept.
        const char *asan = getenv("ASAN_OPTIONS");
        env_text.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                           "verify_asan_link_order=0");
        if (s.fake_clock)
            env_text.push_back(std::string("FAKE_CLOCK=") + s.fake_clock);
        // The stand-in creates the record when it loads: no file, no stand-in.
        std::string error;
        calls_dir = scratch::make_dir("test_sum_calls_", &error);
        if (calls_dir.empty()) {
            ADD_FAILURE() << "for the call record: " << error;
            return r;
        }
        calls_path = calls_dir + "/calls";
        env_text.push_back("STAND_IN_CALLS=" + calls_path);
    } else if (const char *asan = getenv("ASAN_OPTIONS")) {
        env_text.push_back(std::string("ASAN_OPTIONS=") + asan);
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

    // All close on exec and none on 0, 1 or 2; dup2 clears close-on-exec on
    // the copies the child keeps there.
    Fd null = open_high("/dev/null", O_RDONLY);
    if (!null) {
        ADD_FAILURE() << "cannot open /dev/null: " << strerror(errno);
        return r;
    }
    Fd full;
    if (s.out == Out::DevFull && !(full = open_high("/dev/full", O_WRONLY))) {
        ADD_FAILURE() << "cannot open /dev/full: " << strerror(errno);
        return r;
    }
    Fd out_r, out_w, err_r, err_w, x_r, x_w;
    if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w) || !make_pipe(x_r, x_w)) {
        ADD_FAILURE() << "pipe failed: " << strerror(errno);
        return r;
    }

    DefaultChildSignal child_signal;
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << strerror(errno);
        return r;
    }
    if (pid == 0) {
        setpgid(0, 0);
        ChildError ce{"dup2", 0};
        bool ok = dup2(null.get(), 0) == 0 && dup2(err_w.get(), 2) == 2;
        if (ok && s.out == Out::Closed)
            close(1);
        else if (ok)
            ok = dup2(s.out == Out::DevFull ? full.get() : out_w.get(), 1) == 1;
        if (ok && lib) {
            ce.step = "fcntl"; // the one descriptor above 2 that the program keeps
            ok = fcntl(lib.get(), F_SETFD, 0) == 0;
        }
        if (ok && s.out == Out::FailsAtClose) {
            ce.step = "seccomp";
            ok = fail_close_of_stdout();
        }
        if (ok) {
            ce.step = "exec";
            execve(path, argv.data(), envp.data());
        }
        ce.err = errno;
        (void)!write(x_w.get(), &ce, sizeof ce);
        _exit(127);
    }
    setpgid(pid, pid); // here too, so that no kill of the group can come first
    for (Fd *fd : {&lib, &null, &full, &out_w, &err_w, &x_w})
        fd->reset();

    long long deadline = now_ms() + timeout;
    std::string child_error;
    int err = 0, st = 0;
    Drained drained = drain({{&out_r, &r.out}, {&err_r, &r.err}, {&x_r, &child_error}}, deadline, &err);
    Reaped reaped = drained == Drained::AllClosed ? reap(pid, deadline, &st, &err) : Reaped::TimedOut;
    if (drained == Drained::PollFailed)
        ADD_FAILURE() << "poll failed while reading from " << path << ": " << strerror(err)
                      << "; its process group was killed";
    else if (reaped == Reaped::TimedOut)
        ADD_FAILURE() << path << " did not finish within " << timeout << " ms; its process group was killed";
    else if (reaped == Reaped::Failed)
        ADD_FAILURE() << "waitpid failed for " << path << ": " << strerror(err) << ", so its exit status is unknown";
    if (reaped != Reaped::Exited) {
        kill_group(pid);
        int kill_err = 0;
        if (reap(pid, now_ms() + 10000, &st, &kill_err) == Reaped::TimedOut)
            ADD_FAILURE() << path << " could not be reaped after it was killed";
        return r;
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;

    ChildError ce;
    if (child_error.size() == sizeof ce) {
        memcpy(&ce, child_error.data(), sizeof ce);
        if (strcmp(ce.step, "seccomp") == 0 && seccomp_unavailable(ce.err))
            r.skip = std::string("a seccomp filter is needed to make the close fail, and this system refuses one: ") +
                     strerror(ce.err);
        else
            ADD_FAILURE() << "cannot run " << path << ": " << ce.step << " failed: " << strerror(ce.err);
        return r;
    }
    if (preload) {
        if (access(calls_path.c_str(), F_OK) != 0)
            ADD_FAILURE() << "the stand-in " << s.stand_in << " did not load into " << path
                          << " (it creates " << calls_path << " as it loads); the program's standard error:\n"
                          << r.err;
        else
            r.calls = read_all(calls_path);
    }
    return r;
}

Launched run(const Launch &s) { return run_path(TEST_SUM_EXE, s); }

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
    Launched r = run(Launch{});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> m;
    ASSERT_TRUE(pattern_matches(r.out, "Result: ([0-9]+\\.[0-9]{6}) \\| time : ([0-9]+) miliseconds \n", &m))
        << "got: " << r.out;
    EXPECT_EQ(m[1], expected_mean());
    // Doubled samples from [0, 1] average close to 1.
    EXPECT_NEAR(std::stod(m[1]), 1.0, 0.01);
}

// The printed mean hardly moves when the samples shift by a draw or two, so
// the order is checked where it happens: in the program's calls.
TEST(Program, DrawsEverySampleUnseededThenReadsTheClockAroundTheKernelOnly)
{
    Launch s;
    s.record_calls = true;
    Launched r = run(s);
    if (!r.skip.empty())
        GTEST_SKIP() << r.skip;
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
    Launched r = run(s);
    if (!r.skip.empty())
        GTEST_SKIP() << r.skip;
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
    EXPECT_NONFATAL_FAILURE(run_hanging_program(), "did not finish within 300 ms; its process group was killed");
}

void run_with_stand_in(const char *stand_in)
{
    Launch s;
    s.record_calls = true;
    s.stand_in = stand_in;
    run(s);
}

TEST(ProcessRunner, FailsWhenTheStandInDoesNotLoad)
{
    // The loader only warns about a preload it cannot use and runs the
    // program without it.
    EXPECT_NONFATAL_FAILURE(run_with_stand_in("/dev/null"), "did not load");
}

// What a helper process reports: the text its body returned and the
// failures the body raised there, which its own copy of the suite would
// otherwise keep to itself.
struct Helped {
    std::string text;
    std::vector<std::string> failures;
};

void put(std::string &to, const std::string &field) { to += std::to_string(field.size()) + ":" + field; }

bool take(const std::string &from, size_t &at, std::string &field)
{
    size_t colon = from.find(':', at);
    if (colon == std::string::npos)
        return false;
    size_t n = std::stoul(from.substr(at, colon - at));
    if (colon + 1 + n > from.size())
        return false;
    field = from.substr(colon + 1, n);
    at = colon + 1 + n;
    return true;
}

// Runs body in a forked copy of this process, so that it may close
// descriptors, change signal dispositions or mounts, and run the runner
// there, without touching the rest of the suite.
Helped in_helper(const std::function<std::string()> &body)
{
    Helped h;
    Fd report_r, report_w;
    if (!make_pipe(report_r, report_w)) {
        ADD_FAILURE() << "pipe failed: " << strerror(errno);
        return h;
    }
    DefaultChildSignal child_signal;
    pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << strerror(errno);
        return h;
    }
    if (pid == 0) {
        report_r.reset();
        testing::TestPartResultArray results;
        std::string text;
        {
            testing::ScopedFakeTestPartResultReporter catcher(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            text = body();
        }
        std::string report;
        put(report, text);
        for (int i = 0; i < results.size(); ++i) {
            std::string m = results.GetTestPartResult(i).message();
            put(report, m.rfind("Failed\n", 0) == 0 ? m.substr(7) : m); // ADD_FAILURE's own first line
        }
        for (size_t done = 0; done < report.size();) {
            ssize_t k = write(report_w.get(), report.data() + done, report.size() - done);
            if (k < 0 && errno != EINTR)
                _exit(1);
            done += k > 0 ? (size_t)k : 0;
        }
        _exit(0);
    }
    report_w.reset();
    std::string report;
    int err = 0, st = 0;
    // Room for each run the body makes to use its own limit.
    long long deadline = now_ms() + 4LL * timeout_ms;
    Drained drained = drain({{&report_r, &report}}, deadline, &err);
    Reaped reaped = drained == Drained::AllClosed ? reap(pid, deadline, &st, &err) : Reaped::TimedOut;
    if (reaped != Reaped::Exited) {
        kill(pid, SIGKILL);
        reap(pid, now_ms() + 10000, &st, &err);
        ADD_FAILURE() << "the helper process did not finish";
        return h;
    }
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        ADD_FAILURE() << "the helper process ended with status " << st;
        return h;
    }
    size_t at = 0;
    std::string field;
    if (!take(report, at, h.text))
        ADD_FAILURE() << "the helper process sent no report";
    while (take(report, at, field))
        h.failures.push_back(field);
    return h;
}

std::string describe(const Launched &r)
{
    return "status " + std::to_string(r.status) + "\nstdout: " + r.out + "stderr: " + r.err + "calls: " + r.calls +
           (r.skip.empty() ? "" : "skipped: " + r.skip + "\n");
}

std::string child_signal_handling()
{
    struct sigaction now;
    sigaction(SIGCHLD, nullptr, &now);
    if (now.sa_handler == SIG_IGN)
        return "ignored";
    return now.sa_flags & SA_NOCLDWAIT ? "not waited for" : "default";
}

void ignore_child_signal() { signal(SIGCHLD, SIG_IGN); }

void do_not_wait_for_children()
{
    struct sigaction a = {};
    a.sa_handler = SIG_DFL;
    a.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &a, nullptr);
}

// Ways a terminal, a script or a CI service may start the suite.
struct Setting {
    const char *name;
    void (*apply)();
};

const Setting settings[] = {
    {"StandardInputClosed", [] { close(0); }},
    {"StandardOutputClosed", [] { close(1); }},
    {"StandardErrorClosed", [] { close(2); }},
    {"AllThreeClosed",
     [] {
         close(0);
         close(1);
         close(2);
     }},
    {"ChildSignalIgnored", ignore_child_signal},
    {"ChildrenNotWaitedFor", do_not_wait_for_children},
    {"ChildSignalIgnoredAndAllThreeClosed",
     [] {
         ignore_child_signal();
         close(0);
         close(1);
         close(2);
     }},
};

void PrintTo(const Setting &s, std::ostream *os) { *os << s.name; }

class HostileParent : public testing::TestWithParam<Setting> {};

// A run that succeeds and one that fails, with the stand-in preloaded: a lost
// exit status reads as 0, and a preload on a free standard slot hangs or
// misroutes the child's output.
TEST_P(HostileParent, ChildrenRunAndReportAsUsual)
{
    Launch good, bad;
    good.fake_clock = "1000,2999";
    bad.fake_clock = "-1,5000";
    Helped h = in_helper([&] {
        GetParam().apply();
        std::string before = child_signal_handling();
        std::string text = describe(run(good)) + describe(run(bad));
        return text + "SIGCHLD " + (child_signal_handling() == before ? "left as it was" : "changed") + "\n";
    });
    for (auto &f : h.failures)
        ADD_FAILURE() << "in the helper process:\n" << f;
    Launched want_good, want_bad;
    want_good.status = 0;
    want_good.out = "Result: " + expected_mean() + " | time : 1 miliseconds \n";
    want_good.calls = "rand " + std::to_string(samples) + "\nclock 2\n";
    want_bad.status = 1;
    want_bad.err = no_clock;
    want_bad.calls = want_good.calls;
    EXPECT_EQ(h.text, describe(want_good) + describe(want_bad) + "SIGCHLD left as it was\n");
}

INSTANTIATE_TEST_SUITE_P(Settings, HostileParent, testing::ValuesIn(settings),
                         [](const testing::TestParamInfo<Setting> &i) { return std::string(i.param.name); });

// Descriptors this process has open, from a probe of each slot, which needs
// no /proc and opens nothing itself.
std::string open_descriptors()
{
    std::string list;
    for (int fd = 0; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) >= 0)
            list += std::to_string(fd) + " ";
    return list;
}

// The descriptor limit below which exactly `room` slots are free.
rlim_t limit_leaving(int room)
{
    int fd = 0;
    for (;; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && room-- == 0)
            return (rlim_t)fd;
}

// Under a descriptor limit that lets the runner open only part of what it
// needs, whichever part that is, it fails the run and leaks nothing.
TEST(ProcessRunner, ClosesWhatItOpenedWhenItRunsOutOfDescriptors)
{
    Helped h = in_helper([] {
        std::string leaks;
        struct rlimit old;
        getrlimit(RLIMIT_NOFILE, &old);
        std::string before = open_descriptors();
        Launch s;
        s.record_calls = true;
        for (int room = 0; room <= 10; ++room) {
            struct rlimit tight = old;
            tight.rlim_cur = limit_leaving(room);
            setrlimit(RLIMIT_NOFILE, &tight);
            run(s);
            setrlimit(RLIMIT_NOFILE, &old);
            std::string after = open_descriptors();
            if (after != before)
                leaks += "with room for " + std::to_string(room) + ": " + after + "instead of " + before + "\n";
        }
        return leaks;
    });
    EXPECT_EQ(h.text, "");
    // With no room at all the first descriptor fails, and the test says why.
    ASSERT_FALSE(h.failures.empty());
    EXPECT_NE(h.failures[0].find("Too many open files"), std::string::npos) << h.failures[0];
}

// Makes prctl refuse any further seccomp filter, as a sandbox without them
// would.
bool refuse_seccomp()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Hides /proc behind an empty file system in a mount namespace of its own.
std::string hide_proc()
{
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("no mount namespace: ") + strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return std::string("cannot mount over /proc: ") + strerror(errno);
    return "";
}

// Where a run needs what this machine lacks, the test says so as a skip
// rather than failing on a symptom.
TEST(ProcessRunner, SaysWhySeccompIsMissing)
{
    Launch s;
    s.out = Out::FailsAtClose;
    s.fake_clock = "0,0";
    Helped h = in_helper([&] {
        if (!refuse_seccomp())
            return std::string("unavailable: ") + strerror(errno);
        return run(s).skip;
    });
    if (h.text.rfind("unavailable: ", 0) == 0)
        GTEST_SKIP() << "no seccomp to take away: " << h.text;
    EXPECT_EQ(h.failures, std::vector<std::string>{});
    EXPECT_EQ(h.text, "a seccomp filter is needed to make the close fail, and this system refuses one: Invalid argument");
}

TEST(ProcessRunner, SaysWhyTheStandInCannotBeFoundWithoutProc)
{
    Launch s;
    s.record_calls = true;
    Helped h = in_helper([&] {
        std::string why = hide_proc();
        return why.empty() ? run(s).skip : "unavailable: " + why;
    });
    if (h.text.rfind("unavailable: ", 0) == 0)
        GTEST_SKIP() << h.text;
    EXPECT_EQ(h.failures, std::vector<std::string>{});
    EXPECT_NE(h.text.find("/proc/self/fd does not show it here"), std::string::npos) << h.text;
}

} // namespace
