// test_sum_check as a user runs it, built and installed: its exit status and
// the last line it writes, with standard input and a report that cannot be
// written. Each run goes through the project's own runner, which turns a
// failed start into a failed test and signals nothing but its own child.
#include "run/child.h"
#include "elf/elf_file.h"
#include "helpers.h"
#include "patterns.h"
#include "scratch.h"
#include "verdict/verdict.h"
#include "tool_process_test_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string directory_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// What a case needs made first, in a scratch directory of its own.
enum class Needs { Nothing, TextOfOptimized, Installed };

struct Place {
    std::string dir;
    // The optimized build's text as `objdump -d -w` prints it, with the
    // bytes and without them (--no-show-raw-insn).
    std::string text_of_optimized, text_without_bytes;
    std::string prefix; // where the build was installed
};

struct ToolRun {
    const char *name;
    std::function<Command(const Place &)> command;
    int status;
    bool on_stderr;
    const char *last; // a regex for the last line of that stream
    bool judges_program = false;
    Needs needs = Needs::Nothing;
    const char *build = nullptr; // a build the case needs, "" where its compiler is missing
    // Installed: the prefix's name, and a helper removed from it after the
    // install, which the last line must name where it was looked for.
    const char *prefix_name = "installed";
    std::function<std::string(const Place &)> removed = nullptr;
};



void PrintTo(const ToolRun &r, std::ostream *os) { *os << r.name; }

Command command(std::vector<std::string> argv)
{
    Command c;
    c.argv = std::move(argv);
    return c;
}

Command tool(std::vector<std::string> args)
{
    // The objdump configure found, which need not be the one on PATH.
    args.insert(args.begin(), {TOOL, "--objdump", OBJDUMP});
    return command(args);
}

std::string installed_witness(const Place &p)
{
    return p.prefix + "/" + INSTALL_LIBDIR + "/test_sum/" + WITNESS_NAME;
}

std::string installed_oracle(const Place &p)
{
    return p.prefix + "/" + INSTALL_LIBEXECDIR + "/test_sum/" + ORACLE_NAME;
}

Command installed_tool(const Place &p)
{
    std::string bin = p.prefix + "/" + INSTALL_BINDIR;
    return command({bin + "/test_sum_check", "--objdump", OBJDUMP, bin + "/test_sum"});
}

const ToolRun tool_runs[] = {
    {"Program", [](const Place &) { return tool({PROGRAM}); }, 0, false, ": sound, witnessed: Result ", true},
    // No binary named: ./test_sum, in the directory it is run from.
    {"DefaultBinary",
     [](const Place &) {
         Command c = tool({});
         c.dir = directory_of(PROGRAM);
         return c;
     },
     0, false, "^test_sum_check: \\./test_sum: sound, witnessed: Result ", true},
    {"Installed", installed_tool, 0, false, ": sound, witnessed: Result ", true, Needs::Installed},
    // The loader splits LD_PRELOAD at colons and blanks: the witness, under
    // such a prefix, must still be preloaded beside the user's own preload.
    {"InstalledUnderAColonAndABlank",
     [](const Place &p) {
         Command c = installed_tool(p);
         c.env = {std::string("LD_PRELOAD=") + STAND_IN_LIB};
         return c;
     },
     0, false, ": sound, witnessed: Result ", true, Needs::Installed, nullptr, "in stalled:here"},
    // A helper gone from an install: the user is told where it was looked for.
    {"InstalledWithoutTheWitness", installed_tool, 2, true,
     "cannot judge: the witness library is missing \\(looked for .*\\): reinstall test_sum_check, or run with --no-run$",
     true, Needs::Installed, nullptr, "installed", installed_witness},
    {"InstalledWithoutTheOracle", installed_tool, 2, true,
     "cannot judge: cannot compute the expected mean: test_sum_oracle is missing \\(looked for .*\\): reinstall "
     "test_sum_check, or run with --no-run$",
     true, Needs::Installed, nullptr, "installed", installed_oracle},
    {"StandardInput",
     [](const Place &p) {
         Command c = tool({"--disassembly", "-"});
         c.input = p.text_of_optimized;
         return c;
     },
     2, true, "^test_sum_check: standard input: cannot judge: the timed pass is one ordered chain, but a disassembly holds no data sections", false, Needs::TextOfOptimized},
    // Without the bytes: the command that gives them.
    {"StandardInputWithoutBytes",
     [](const Place &p) {
         Command c = tool({"--disassembly", "-"});
         c.input = p.text_without_bytes;
         return c;
     },
     2, true, "^test_sum_check: standard input: cannot judge: .*give the output of objdump -d -w, which prints them$", false,
     Needs::TextOfOptimized},
    {"Unoptimized", [](const Place &) { return tool({UNOPTIMIZED}); }, 1, false,
     ": rejected: (.*, )?(SumInMemory|StoreInTimedRegion)(,|$)"},
    {"NotElf", [](const Place &) { return tool({"/etc/passwd"}); }, 2, true,
     "^test_sum_check: /etc/passwd: cannot judge: "},
    {"UnwritableReport",
     [](const Place &) {
         Command c = tool({OPTIMIZED});
         c.output = "/dev/full";
         return c;
     },
     2, true, "cannot write the report"},
    // A main that never reads the clock has no timed region: not rejected, not this program.
    {"NoReading", [](const Place &) { return tool({NO_READING}); }, 2, true,
     "cannot judge: it imports no clock\\(\\), so main never reads the clock: not a build of test_sum$", false,
     Needs::Nothing, NO_READING},
    // Any other program, told as such rather than by where its main was lost.
    {"OtherProgram", [](const Place &) { return tool({"/bin/ls"}); }, 2, true,
     "^test_sum_check: /bin/ls: cannot judge: .*: not a build of test_sum$"},
};

class ToolAsACommand : public testing::TestWithParam<ToolRun> {
protected:
    Place place;
    void SetUp() override
    {
        std::string error;
        place.dir = scratch::make_dir("tool_process_test.", &error);
        ASSERT_NE(place.dir, "") << error;
        if (GetParam().needs == Needs::TextOfOptimized) {
            for (bool bytes : {true, false}) {
                Command c = command({OBJDUMP, "-d", "-w", OPTIMIZED});
                if (!bytes)
                    c.argv.insert(c.argv.begin() + 2, "--no-show-raw-insn");
                Finished f = run_command(c);
                ASSERT_TRUE(f.error.empty() && f.status == 0 && !f.out.empty()) << "objdump: " << f;
                std::string &path = bytes ? place.text_of_optimized : place.text_without_bytes;
                path = place.dir + (bytes ? "/optimized.objdump.txt" : "/optimized.no-bytes.txt");
                // A full disk is reported as such, not as the tool's "no text".
                ASSERT_EQ(scratch::write_file(path, f.out), "");
            }
        }
        if (GetParam().needs == Needs::Installed) {
            place.prefix = place.dir + "/" + GetParam().prefix_name;
            Finished installed = run_command(
                command({CMAKE, "--install", BUILD_DIR, "--prefix", place.prefix, "--config", BUILD_CONFIG}));
            ASSERT_TRUE(installed.error.empty() && installed.status == 0) << "cmake --install: " << installed;
            if (GetParam().removed) {
                ASSERT_EQ(unlink(GetParam().removed(place).c_str()), 0) << GetParam().removed(place);
            }
        }
    }
    void TearDown() override { scratch::remove_tree(place.dir); }
};

TEST_P(ToolAsACommand, GetsItsStatusAndLastLine)
{
    const ToolRun &r = GetParam();
    if (r.build && !*r.build)
        GTEST_SKIP() << "the compiler that makes this case's build is missing";
    int status = r.status;
    bool on_stderr = r.on_stderr;
    std::string last = r.last;
    if (r.judges_program && built_with_a_sanitizer(PROGRAM)) {
        status = 2;
        on_stderr = true;
        last = "cannot judge: built with a sanitizer";
    }
    Finished f = run_command(r.command(place));
    ASSERT_EQ(f.error, "") << f;
    EXPECT_EQ(f.status, status) << f;
    std::string line = last_line(on_stderr ? f.err : f.out);
    EXPECT_TRUE(pattern_found(line, last)) << "the last line is \"" << line
                                                             << "\", which does not match \"" << last << "\"\n"
                                                             << f;
    // A sanitizer build is refused before its run, and so before any helper is looked for.
    if (r.removed && !(r.judges_program && built_with_a_sanitizer(PROGRAM))) {
        EXPECT_NE(line.find("looked for " + r.removed(place) + ")"), std::string::npos) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolAsACommand, testing::ValuesIn(tool_runs),
                         [](const testing::TestParamInfo<ToolRun> &i) { return std::string(i.param.name); });

// --- the runner itself ------------------------------------------------------

struct CommandRun {
    const char *name;
    Command command;
    int status, signal;
    const char *out, *err;
};

void PrintTo(const CommandRun &r, std::ostream *os) { *os << r.name; }

// The utilities it calls come from the system's own directories, whatever
// PATH the suite was started with.
Command shell(const char *script)
{
    Command c = command({"/bin/sh", "-c", script});
    c.env = {"PATH=/usr/bin:/bin"};
    return c;
}

Command with(Command c, std::function<void(Command &)> f)
{
    f(c);
    return c;
}

const CommandRun runs[] = {
    {"BothStreamsApart", shell("echo out; echo err >&2"), 0, 0, "out\n", "err\n"},
    {"ExitStatus", shell("exit 3"), 3, 0, "", ""},
    {"EndedBySignal", shell("kill -TERM $$"), -1, SIGTERM, "", ""},
    {"InputFromAFile", with(shell("cat"), [](Command &c) { c.input = "/proc/sys/kernel/ostype"; }), 0, 0,
     "Linux\n", ""},
    {"InputNullByDefault", shell("cat; echo end"), 0, 0, "end\n", ""},
    {"InWorkingDirectory", with(shell("pwd"), [](Command &c) { c.dir = "/proc"; }), 0, 0, "/proc\n", ""},
    // A setting of the caller's is replaced, not given twice.
    {"SettingReplaced", with(shell("echo \"$HOME\"; env | grep -c ^HOME="), [](Command &c) { c.env.push_back("HOME=/x"); }),
     0, 0, "/x\n1\n", ""},
    {"OutputToAFile",
     with(shell("echo lost; echo kept >&2"), [](Command &c) { c.output = "/dev/null"; }), 0, 0, "", "kept\n"},
};

class Runner : public testing::TestWithParam<CommandRun> {};

TEST_P(Runner, RunsTheCommandAsAsked)
{
    const CommandRun &r = GetParam();
    Finished f = run_command(r.command);
    ASSERT_EQ(f.error, "") << f;
    EXPECT_EQ(f.status, r.status) << f;
    EXPECT_EQ(f.signal, r.signal) << f;
    EXPECT_EQ(f.out, r.out) << f;
    EXPECT_EQ(f.err, r.err) << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, Runner, testing::ValuesIn(runs),
                         [](const testing::TestParamInfo<CommandRun> &i) { return std::string(i.param.name); });

struct Unstartable {
    const char *name;
    Command command;
    const char *named; // what the error must name
};

void PrintTo(const Unstartable &u, std::ostream *os) { *os << u.name; }

const Unstartable unstartables[] = {
    {"NoSuchProgram", command({"/nonexistent/tool"}), "/nonexistent/tool: No such file or directory"},
    {"NotAProgram", command({"/etc/passwd"}), "/etc/passwd: Permission denied"},
    {"NoSuchDirectory", with(shell("true"), [](Command &c) { c.dir = "/nonexistent/dir"; }), "/nonexistent/dir"},
    {"NoSuchInput", with(shell("true"), [](Command &c) { c.input = "/nonexistent/in"; }), "/nonexistent/in"},
    {"OutputInNoDirectory", with(shell("true"), [](Command &c) { c.output = "/nonexistent/out"; }),
     "/nonexistent/out"},
};

class CannotStart : public testing::TestWithParam<Unstartable> {};

TEST_P(CannotStart, SaysWhatAndWhy)
{
    Finished f = run_command(GetParam().command);
    EXPECT_NE(f.error.find("cannot start "), std::string::npos) << f;
    EXPECT_NE(f.error.find(GetParam().named), std::string::npos) << f;
    EXPECT_EQ(f.status, -1) << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, CannotStart, testing::ValuesIn(unstartables),
                         [](const testing::TestParamInfo<Unstartable> &i) { return std::string(i.param.name); });

// However the caller's signals are set, the command starts with its own at
// their defaults: an ignored SIGPIPE or a blocked SIGTERM would otherwise
// reach it across exec, and a shell cannot undo an ignore it started with.
// A descriptor this process inherited without close-on-exec (a CI runner's
// pipe, a shell's redirection) stays out of the command.
TEST(RunnerDescriptors, OnlyTheThreeStreamsReachTheCommand)
{
    int kept = dup2(open("/dev/null", O_RDONLY), 57);
    ASSERT_EQ(kept, 57);
    ASSERT_EQ(fcntl(kept, F_GETFD) & FD_CLOEXEC, 0);
    Finished f = run_command(shell("ls /proc/$$/fd"));
    close(kept);
    EXPECT_EQ(f.error, "") << f;
    EXPECT_EQ(f.out, "0\n1\n2\n") << f;
}

// What the witnessed run needs of the runner: descriptors beyond the three
// streams, read or handed over; a cap on what is kept of a stream, with all
// of it counted; the whole environment given; and a moment after the exit
// for what the command left holding its streams, which is then killed.
struct Extended {
    const char *name;
    Command command;
    const char *out;
    std::vector<std::string> extra; // what came through each captured descriptor
    unsigned long long out_bytes;
    bool lingered;
};

void PrintTo(const Extended &e, std::ostream *os) { *os << e.name; }

const Extended extended[] = {
    {"CapturedDescriptor", with(shell("echo record >&3; echo out"), [](Command &c) { c.extra = {Command::capture}; }),
     "out\n", {"record\n"}, 4, false},
    {"TwoCapturedInOrder",
     with(shell("echo four >&4; echo three >&3"), [](Command &c) { c.extra = {Command::capture, Command::capture}; }),
     "", {"three\n", "four\n"}, 0, false},
    // Those given and no other of ours.
    {"OnlyTheGivenDescriptors", with(shell("ls /proc/$$/fd"), [](Command &c) { c.extra = {Command::capture}; }),
     "0\n1\n2\n3\n", {""}, 8, false},
    {"KeptUpToTheCap", with(shell("head -c 100000 /dev/zero | tr '\\0' x"), [](Command &c) { c.keep_bytes = 10; }),
     "xxxxxxxxxx", {}, 100000, false},
    {"CapOnCapturedToo",
     with(shell("head -c 5000 /dev/zero | tr '\\0' y >&3"),
          [](Command &c) {
              c.extra = {Command::capture};
              c.keep_bytes = 3;
          }),
     "", {"yyy"}, 0, false},
    {"WholeEnvironment",
     with(command({"/usr/bin/env"}),
          [](Command &c) {
              c.env = {"ONLY=this"};
              c.whole_env = true;
          }),
     "ONLY=this\n", {}, 10, false},
};

class RunnerOptions : public testing::TestWithParam<Extended> {};

TEST_P(RunnerOptions, GiveTheCommandWhatWasAsked)
{
    const Extended &e = GetParam();
    Finished f = run_command(e.command);
    ASSERT_EQ(f.error, "") << f;
    EXPECT_EQ(f.status, 0) << f;
    EXPECT_EQ(f.out, e.out) << f;
    EXPECT_EQ(f.out_bytes, e.out_bytes) << f;
    EXPECT_EQ(f.lingered, e.lingered) << f;
    ASSERT_EQ(f.extra.size(), e.extra.size()) << f;
    for (size_t k = 0; k < e.extra.size(); ++k)
        EXPECT_EQ(f.extra[k].text, e.extra[k]) << "descriptor " << 3 + k;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunnerOptions, testing::ValuesIn(extended),
                         [](const testing::TestParamInfo<Extended> &i) { return std::string(i.param.name); });

// A descriptor of ours handed over as 4 while a pipe goes to 3: whatever
// their numbers here (ours may well be 3 itself), each arrives where asked.
TEST(RunnerDescriptors, OneOfOursArrivesBesideACapturedPipe)
{
    // The lowest free descriptor: 3 itself, where nothing else holds it.
    Fd file(open("/proc/sys/kernel/ostype", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file) << strerror(errno);
    Command c = shell("cat <&4 >&3");
    c.extra = {Command::capture, file.get()};
    Finished f = run_command(c);
    ASSERT_EQ(f.error, "") << f;
    ASSERT_EQ(f.extra.size(), 1u);
    EXPECT_EQ(f.extra[0].text, "Linux\n") << f;
}

TEST(RunnerSignals, TheCommandStartsWithDefaults)
{
    struct sigaction ignore = {}, old_pipe;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigset_t term, old_mask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old_pipe), 0);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &term, &old_mask), 0);
    Finished by_pipe = run_command(shell("kill -PIPE $$; echo survived"));
    Finished by_term = run_command(shell("kill -TERM $$; echo survived"));
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    EXPECT_EQ(by_pipe.signal, SIGPIPE) << by_pipe;
    EXPECT_EQ(by_term.signal, SIGTERM) << by_term;
}

bool gone_or_zombie(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    size_t close = text.rfind(')');
    return close != std::string::npos && text.compare(close, 4, ") Z ") == 0;
}

// Whether `pid` is gone (or a zombie) within five seconds.
bool ends_soon(pid_t pid)
{
    bool gone = false;
    for (int k = 0; k < 500 && !(gone = gone_or_zombie(pid)); ++k)
        usleep(10000);
    return gone;
}

// Whether the child a shell started, whose pid it printed, is gone soon.
testing::AssertionResult shells_child_ends_soon(const Finished &f)
{
    if (f.out.empty())
        return testing::AssertionFailure() << "the shell printed no pid";
    pid_t child = std::stoi(f.out);
    if (!ends_soon(child))
        return testing::AssertionFailure() << "the shell's child " << child << " is still there";
    return testing::AssertionSuccess();
}

TEST(RunnerLimit, AHungCommandIsEndedWithWhatItStarted)
{
    // The shell's child holds standard output open, as a hung tool's helper would.
    Command c = shell("sleep 60 & echo $!; wait");
    c.timeout_ms = 500;
    Finished f = run_command(c);
    EXPECT_NE(f.error.find("did not finish within 500 ms; its process group was killed"), std::string::npos) << f;
    EXPECT_TRUE(shells_child_ends_soon(f)) << "after the limit\n" << f;
}

// Exited, with a child of its own still holding standard output: once the
// moment after the exit has passed, that child is killed with the group and
// the run counts as finished, with the command's own status.
TEST(RunnerLimit, WhatOutlivesTheCommandIsKilledAfterItsMoment)
{
    Command c = shell("sleep 60 & echo $!; exit 4");
    c.linger_ms = 200;
    c.timeout_ms = 30000;
    Finished f = run_command(c);
    ASSERT_EQ(f.error, "") << f;
    EXPECT_EQ(f.status, 4) << f;
    EXPECT_TRUE(f.lingered) << f;
    EXPECT_TRUE(shells_child_ends_soon(f)) << "after the run\n" << f;
}

// The failure is told apart, for a caller that words it its own way.
TEST(RunnerLimit, ATimeOutIsToldApart)
{
    Command c = shell("sleep 60");
    c.timeout_ms = 200;
    c.linger_ms = 100;
    Finished f = run_command(c);
    EXPECT_EQ(f.failure, Finished::Failure::TimedOut) << f;
    EXPECT_FALSE(f.lingered) << f;
    Finished missing = run_command(command({"/nonexistent/tool"}));
    EXPECT_EQ(missing.failure, Finished::Failure::Start) << missing;
    EXPECT_EQ(missing.errnum, ENOENT) << missing;
}

// Ended as a script's `timeout` or a Ctrl-C ends it, the tool takes the build
// it runs along, though that build leads a process group of its own, which
// neither signal reaches; killed outright, it cannot, and the build dies with
// its parent instead. The build hangs at its first reading, through a
// stand-in preloaded beside the witness, so that the tool is waiting on it.
class ToolEnded : public testing::TestWithParam<const char *> {};

TEST_P(ToolEnded, TakesTheRunBuildAlong)
{
    const char timeout[] = "/usr/bin/timeout";
    if (access(timeout, X_OK) != 0)
        GTEST_SKIP() << timeout << " (coreutils) is missing here";
    if (std::strpbrk(STAND_IN_LIB, ": \t"))
        GTEST_SKIP() << "the stand-in's path holds a colon or a blank, which LD_PRELOAD cannot hold: " << STAND_IN_LIB;
    std::string error, dir = scratch::make_dir("tool_ended.", &error);
    ASSERT_EQ(error, "");
    std::string pid_file = dir + "/pid";
    Command c = command({timeout, "-s", GetParam(), "3", TOOL, "--timeout", "100", OPTIMIZED});
    c.env = {std::string("LD_PRELOAD=") + STAND_IN_LIB, "STAND_IN_HANG=" + pid_file,
             std::string("STAND_IN_HANG_EXE=") + OPTIMIZED};
    c.timeout_ms = 60000;
    Finished f = run_command(c);
    std::ifstream in(pid_file);
    int build = 0;
    in >> build;
    scratch::remove_tree(dir);
    EXPECT_EQ(f.error, "") << f;
    // SIGKILL reaches timeout itself too, in the tool's group.
    if (std::string(GetParam()) == "KILL") {
        EXPECT_TRUE(f.signal == SIGKILL || f.status == 128 + SIGKILL) << f;
    } else {
        EXPECT_EQ(f.status, 124) << "timeout did not have to end the tool\n" << f;
    }
    ASSERT_GT(build, 0) << "the build never started\n" << f;
    bool gone = ends_soon(build);
    if (!gone)
        kill(build, SIGKILL);
    EXPECT_TRUE(gone) << "the build " << build << " outlived the tool";
}

INSTANTIATE_TEST_SUITE_P(BySignal, ToolEnded, testing::Values("TERM", "INT", "KILL"),
                         [](const testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

// What the trial below found, as the exit status of its first child.
enum Trial { Reported = 0, NotReported = 1, SentinelSignalled = 2, NoNamespace = 3, NoLimit = 4, NoFork = 5 };

// The trial proper, as the first process of a PID namespace of its own: it
// starts a sentinel, takes every further process away from itself and asks
// the runner for one. A runner that answered with kill(-1, ...) would reach
// the sentinel, and nothing outside the namespace.
[[noreturn]] void limited_start(bool as_root)
{
    // Root is not held to RLIMIT_NPROC: the trial runs as nobody.
    if (as_root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(NoLimit);
    // The sentinel answers one question once the runner is done; stopped or
    // killed, it answers none.
    int ask[2], answer[2];
    if (pipe(ask) != 0 || pipe(answer) != 0)
        _exit(NoFork);
    pid_t sentinel = fork();
    if (sentinel == 0) {
        char c;
        _exit(read(ask[0], &c, 1) == 1 && write(answer[1], &c, 1) == 1 ? 0 : 1);
    }
    if (sentinel < 0)
        _exit(NoFork);
    close(answer[1]);
    struct rlimit none = {0, 0};
    Trial t = NoLimit;
    if (setrlimit(RLIMIT_NPROC, &none) == 0) {
        Finished f = run_command(command({"/bin/true"}));
        t = f.error.find("ulimit -u") != std::string::npos && f.status == -1 ? Reported : NotReported;
    }
    char c = 'x';
    struct pollfd p = {answer[0], POLLIN, 0};
    if (write(ask[1], &c, 1) != 1 || poll(&p, 1, 5000) != 1 || read(answer[0], &c, 1) != 1)
        t = SentinelSignalled;
    int st = 0;
    kill(sentinel, SIGKILL);
    waitpid(sentinel, &st, 0);
    _exit(t);
}

// Under a limit on the user's processes the start fails, the caller learns
// why, and no other process is signalled.
TEST(RunnerLimit, AForkRefusedByTheProcessLimitIsAnErrorOnly)
{
    bool as_root = geteuid() == 0;
    pid_t pid = fork();
    ASSERT_GE(pid, 0) << strerror(errno);
    if (pid == 0) {
        // An ordinary user gets a PID namespace through a user namespace.
        if (unshare(CLONE_NEWPID | (as_root ? 0 : CLONE_NEWUSER)) != 0)
            _exit(NoNamespace);
        pid_t first = fork();
        if (first == 0)
            limited_start(as_root);
        int st = 0;
        if (first < 0)
            _exit(NoFork);
        if (waitpid(first, &st, 0) != first || !WIFEXITED(st))
            _exit(NotReported);
        _exit(WEXITSTATUS(st));
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    switch (WEXITSTATUS(st)) {
    case Reported: break;
    case NotReported: ADD_FAILURE() << "the refused start was not reported as one"; break;
    case SentinelSignalled: ADD_FAILURE() << "the runner signalled another process of the user"; break;
    case NoNamespace:
        GTEST_SKIP() << "no PID namespace here (unshare refused), so a runner at fault could reach this user's "
                        "other processes: not tried";
    case NoLimit: GTEST_SKIP() << "cannot run the trial as an ordinary user under RLIMIT_NPROC here";
    case NoFork:
        ADD_FAILURE() << "the trial could not start its own processes, before any limit of its own: "
                         "a limit on this user's processes (ulimit -u) is already reached";
        break;
    default: ADD_FAILURE() << "exit status " << WEXITSTATUS(st);
    }
}

} // namespace
