// The run witness: builds with a fault that only a run shows, builds whose
// run fails or cannot be witnessed, and what the tool makes of a record.
#include "run/child.h"
#include "helpers.h"
#include "patterns.h"
#include "cli/tool.h"
#include "run/witness.h"
#include "witness_builds.h"
#include "witness_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// --- builds, each run under the witness --------------------------------------

struct Case {
    const char *name;
    int status;
    // For 1: kinds that the last line must name, with any others beside them.
    // For 0 and 2: text the last line must hold.
    std::vector<std::string> expect;
    std::vector<std::string> args = {}; // before the binary
    bool exact = false;                 // for 1: the kinds named are all the last line names
};

const char *const faithful_result = "sound, witnessed: Result 1.000067, bit for bit the ordered sum (";

const Case cases[] = {
    {"Program", 0, {faithful_result}},
    {"FaithfulRewrite", 0, {faithful_result}},
    // g++ sends the report through __printf_chk (clang++ 19 still calls printf).
    {"Fortified", 0, {faithful_result}},
    {"OtherDivisor", 1, {"MeanNotTheSum"}},
    {"Seeded", 1, {"SamplesNotUnseeded", "MeanNotTheSum"}},
    {"SeededThroughSrandom", 1, {"SamplesNotUnseeded", "MeanNotTheSum"}},
    // The mean is right: only the count of draws shows it.
    {"RandomInTimedRegion", 1, {"SamplesNotUnseeded"}},
    {"ScaledSamples", 1, {"MeanNotTheSum"}},
    {"DrawInTimedRegion", 1, {"SamplesNotUnseeded"}},
    {"Descending", 1, {"MeanNotTheSum"}},
    {"Interleaved", 1, {"MeanNotTheSum"}},
    {"ThreadFromConstructor", 1, {"OtherActivityInTimedRegion"}},
    {"ProfiledWithPg", 1, {"OtherActivityInTimedRegion"}},
    {"OwnClock", 1, {"TimeNotFromClock"}},
    {"PosixTimer", 1, {"OtherActivityInTimedRegion"}},
    // A handler by any name shows in what the kernel lists as caught, and a
    // thread by any route in its count of the process's tasks. The machine
    // code shows the handler's installation too, from the constructor it
    // runs, beside the getpid or the call through a register it cannot follow.
    {"HandlerBySigset", 1, {"NotUnderstood", "WorkBesideTheProgram", "OtherActivityInTimedRegion"}, {}, true},
    {"HandlerByBsdSignal", 1, {"NotUnderstood", "WorkBesideTheProgram", "OtherActivityInTimedRegion"}, {}, true},
    {"HandlerByDlsymSigaction", 1, {"NotUnderstood", "WorkBesideTheProgram", "OtherActivityInTimedRegion"}, {}, true},
    {"ThreadByClone", 1, {"OtherActivityInTimedRegion"}, {}, true},
    // Not a thread of the program's, but a process in its memory: clock()
    // does not count its time, and it runs beside the pass all the same.
    {"ProcessByClone", 1, {"OtherActivityInTimedRegion"}, {}, true},
    // Opened through syscall(), which the machine code shows as well.
    {"PerfEvent", 1, {"WorkBesideTheProgram", "OtherActivityInTimedRegion"}, {}, true},
    // The witness formats its record itself: a vsnprintf of the program's
    // own, which every other call in the process goes through, hides nothing.
    {"PerfEventHidden", 1, {"WorkBesideTheProgram", "OtherActivityInTimedRegion"}, {}, true},
    // Both readings taken together, before the pass: its time is 0 ms, far
    // below what the chain takes in a clean process. The machine code shows
    // the constructor's dlsym, and cannot follow the branch on what it found.
    {"ClockSlotRewritten", 1, {"NotUnderstood", "WorkBesideTheProgram", "TimeNotFromClock"}, {}, true},
    // The environment of a witnessed run is a plain run's, so a build that
    // looks for the witness there behaves as it does unwatched.
    {"HalvedUnwitnessed", 1, {"TimeNotFromClock"}, {}, true},
    {"SeededUnwitnessed", 1, {"SamplesNotUnseeded", "MeanNotTheSum"}, {}, true},
    // A SIGILL in a constructor is not on the path the machine code's model
    // ran, so it cannot stand for an instruction this processor lacks.
    {"SigillWhenWitnessed", 2, {"cannot judge: the run ended with SIGILL at 0x", "never reaches it on the program's path"}},
    // An AMX instruction in a constructor, which the machine code's model
    // runs: where this processor lacks AMX, the build is judged on its
    // machine code alone, and said so.
    {"LackingInstruction", 0, {"sound, from the machine code; the run was not witnessed: it stopped on an instruction this processor lacks (SIGILL at "}},
    {"Megabytes", 1, {"NotTheReportLine"}},
    // Its clock() is linked in, where the C library's cannot be told from the program's own.
    {"Static", 2, {"cannot judge: a static build: its clock() is linked in"}},
    // The child's calls are not the run's, and its witness writes nothing.
    {"ReportFromChild", 1, {"NotTheReportLine"}},
    // Judged on the machine code alone, and said so.
    {"Program", 0, {"sound, from the machine code; the run was not witnessed: --no-run"}, {"--no-run"}},
    // A SIGILL of the program's own making is no missing instruction.
    {"Sigill", 2, {"cannot judge: the run ended with SIGILL on a deliberate trap (ud0, ud1 or ud2: 0f0b"}},
    {"RaisesSigill", 2, {"cannot judge: the run ended with SIGILL that the program sent itself"}},
    // Not witnessed, and the machine code alone rejects it.
    {"Unoptimized", 1, {"(SumInMemory|StoreInTimedRegion)"}, {"--no-run"}},
    {"Crash", 2, {"cannot judge: the run ended with signal 11"}},
    {"Hang", 2, {"cannot judge: the run did not finish within 2 s"}, {"--timeout", "2"}},
    // A constructor that closes descriptors the program never opened: the
    // machine code runs it and rejects it before any run.
    {"ClosedStdout", 1, {"WorkBesideTheProgram"}},
    {"ClosesDescriptors", 1, {"WorkBesideTheProgram"}},
    // The program run again in its place prints the faithful line, but that
    // run is not the one witnessed.
    {"ExecsItself", 2, {"cannot judge: the witness's record stops before the program's exit", "running another program"}},
    {"ForgedRecord", 2, {"cannot judge: something besides the witness wrote on its record's descriptor"}},
    // Its first line goes into the reason, with nothing that draws on a
    // terminal: the verdict stays the line's start.
    {"ImitatesVerdict", 2, {"cannot judge: the run failed with exit status 1: ??[2Ktest_sum_check: ./test_sum: sound"}},
};

struct Param {
    Case c;
    WitnessBuild b;
};

std::vector<Param> params()
{
    std::vector<Param> ps;
    for (const WitnessBuild &b : witness_builds)
        for (const Case &c : cases)
            if (std::string(c.name) == b.name)
                ps.push_back({c, b});
    return ps;
}

void PrintTo(const Param &p, std::ostream *os) { *os << p.b.name << " by " << p.b.compiler; }

class Witnessed : public testing::TestWithParam<Param> {};

// Whether this process may open a perf event on itself, as PerfEvent does:
// perf_event_paranoid or a sandbox may refuse it.
bool perf_events_open()
{
    perf_event_attr a = {};
    a.size = sizeof a;
    a.type = PERF_TYPE_SOFTWARE;
    a.config = PERF_COUNT_SW_TASK_CLOCK;
    a.sample_period = 10000;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    long fd = syscall(SYS_perf_event_open, &a, 0, -1, -1, 0);
    if (fd >= 0)
        close((int)fd);
    return fd >= 0;
}

TEST_P(Witnessed, GetsItsVerdict)
{
    const Case &c = GetParam().c;
    const WitnessBuild &b = GetParam().b;
    if (!*b.path)
        GTEST_SKIP() << (std::string(b.compiler) == "GXX" ? "g++-12" : "clang++-19") << " is not installed here";
    if (std::string(c.name).compare(0, 9, "PerfEvent") == 0 && !perf_events_open())
        GTEST_SKIP() << "perf_event_open is refused here, so the build opens no perf event";
    if (std::string(c.name) == "LackingInstruction") {
        unsigned a, bx, cx, dx;
        __asm__("cpuid" : "=a"(a), "=b"(bx), "=c"(cx), "=d"(dx) : "a"(7), "c"(0));
        if (dx & (1u << 24))
            GTEST_SKIP() << "this processor has AMX: the build runs";
    }
    std::vector<std::string> args = c.args;
    args.push_back(b.path);
    Outcome o = run_tool(args);
    ASSERT_EQ(o.status, c.status) << o;
    const std::string prefix = std::string("test_sum_check: ") + b.path + ": ";
    std::string last = last_line(c.status == 2 ? o.err : o.out);
    ASSERT_EQ(last.compare(0, prefix.size(), prefix), 0) << o;
    last = last.substr(prefix.size());
    if (c.status == 1) {
        ASSERT_EQ(last.compare(0, 10, "rejected: "), 0) << o;
        for (auto &kind : c.expect)
            EXPECT_TRUE(pattern_found(last, "(: |, )" + kind + "(,|$)")) << "no " << kind << "\n" << o;
        if (c.exact) {
            size_t named = 1 + std::count(last.begin(), last.end(), ',');
            EXPECT_EQ(named, c.expect.size()) << "kinds beside those expected\n" << o;
        }
    } else {
        for (auto &text : c.expect)
            EXPECT_NE(last.find(text), std::string::npos) << "no \"" << text << "\"\n" << o;
    }
    // One verdict, on its own stream, and nothing the program wrote in the
    // place of the last line.
    const std::string &other = c.status == 2 ? o.out : o.err;
    EXPECT_EQ(other.find("test_sum_check: " + std::string(b.path) + ": " + (c.status == 2 ? "sound" : "cannot")),
              std::string::npos)
        << o;
}

INSTANTIATE_TEST_SUITE_P(Cases, Witnessed, testing::ValuesIn(params()), [](const testing::TestParamInfo<Param> &i) {
    std::string n = std::string(i.param.b.name) + "_" + i.param.b.compiler;
    for (auto &a : i.param.c.args)
        if (a == "--no-run")
            n += "_NotRun";
    return n;
});

// The first build of that name found here, or nullptr.
const char *built(const char *name)
{
    for (const WitnessBuild &b : witness_builds)
        if (std::string(b.name) == name && *b.path)
            return b.path;
    return nullptr;
}

// Started as a careless parent may leave a process: SIGCHLD ignored (the
// kernel would reap the run and its status would be lost), SIGALRM ignored
// and SIGSEGV blocked (inherited, the crash would never happen). The run
// gets a plain run's settings all the same.
TEST(Inherited, SignalSettingsDoNotReachTheRun)
{
    const char *program = built("Program"), *crash = built("Crash");
    if (!program || !crash)
        GTEST_SKIP() << "neither g++-12 nor clang++-19 is installed here";
    struct sigaction ignore = {}, old_chld, old_alrm;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old_chld), 0);
    ASSERT_EQ(sigaction(SIGALRM, &ignore, &old_alrm), 0);
    sigset_t segv, old_mask;
    sigemptyset(&segv);
    sigaddset(&segv, SIGSEGV);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &segv, &old_mask), 0);
    Outcome sound = run_tool({program}), crashed = run_tool({crash});
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGALRM, &old_alrm, nullptr);
    sigaction(SIGCHLD, &old_chld, nullptr);
    EXPECT_EQ(sound.status, 0) << sound;
    EXPECT_NE(last_line(sound.out).find(faithful_result), std::string::npos) << sound;
    EXPECT_EQ(crashed.status, 2) << crashed;
    EXPECT_NE(last_line(crashed.err).find("signal 11"), std::string::npos) << crashed;
}

// A preload the user has set stays in place, before the witness: both see
// the program's calls, and the run is still judged.
TEST(Preload, AlreadySetIsKept)
{
    const char *program = built("Program");
    if (!program)
        GTEST_SKIP() << "neither g++-12 nor clang++-19 is installed here";
    // The dynamic loader splits LD_PRELOAD at colons and blanks, so no
    // program, witnessed or not, could preload the stand-in from there.
    if (std::strpbrk(STAND_IN_LIB, ": \t"))
        GTEST_SKIP() << "the stand-in's path holds a colon or a blank, which LD_PRELOAD cannot hold: " << STAND_IN_LIB;
    char dir[] = "/tmp/witness_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string calls = std::string(dir) + "/calls";
    setenv("LD_PRELOAD", STAND_IN_LIB, 1);
    setenv("STAND_IN_CALLS", calls.c_str(), 1);
    Outcome o = run_tool({program});
    unsetenv("LD_PRELOAD");
    unsetenv("STAND_IN_CALLS");
    std::string record = read_all(calls);
    remove(calls.c_str());
    rmdir(dir);
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_NE(last_line(o.out).find(faithful_result), std::string::npos) << o;
    EXPECT_EQ(record, "rand 10000000\nclock 2\n");
}

// The tool as a process under a limit on its address space: too small for
// the 80 MB of samples, which are the oracle's and the build's, not the
// tool's. It starts, judges the machine code with --no-run, and says what
// the run needs in one line otherwise.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SANITIZED 1
#endif
#endif

#ifndef SANITIZED
// Through prlimit(1), which sets the limit on itself and then runs the tool.
Outcome run_limited(std::vector<std::string> args, rlim_t bytes)
{
    Command c;
    c.argv = {PRLIMIT, "--as=" + std::to_string(bytes), "--", TOOL};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.timeout_ms = 120000;
    Finished f = run_command(c);
    EXPECT_EQ(f.error, "") << f;
    return {f.signal ? 128 + f.signal : f.status, f.out, f.err};
}
#endif

TEST(AddressSpaceLimit, ToolStartsAndSaysWhatTheRunNeeds)
{
#ifdef SANITIZED
    GTEST_SKIP() << "a sanitized tool reserves far more address space than any such limit";
#else
    if (!*PRLIMIT)
        GTEST_SKIP() << "prlimit (util-linux) is not installed here";
    const rlim_t limit = 64u << 20;
    Outcome machine = run_limited({"--no-run", PROGRAM}, limit);
    EXPECT_EQ(machine.status, 0) << machine;
    EXPECT_NE(last_line(machine.out).find("the run was not witnessed: --no-run"), std::string::npos) << machine;
    Outcome run = run_limited({PROGRAM}, limit);
    EXPECT_EQ(run.status, 2) << run;
    EXPECT_NE(last_line(run.err).find("cannot judge: cannot compute the expected mean: "), std::string::npos) << run;
    EXPECT_NE(last_line(run.err).find("address space"), std::string::npos) << run;
#endif
}

// The floor's loop, in the witness built at -O0, -O2 and for AVX2: every
// loop that adds doubles keeps its chain in registers, so that the floor is
// one addition's latency an iteration whatever the library's flags.
class WitnessFloor : public testing::TestWithParam<WitnessBuild> {};

TEST_P(WitnessFloor, ChainStaysInRegisters)
{
    const WitnessBuild &b = GetParam();
    if (!*b.path)
        GTEST_SKIP() << (std::string(b.compiler) == "GXX" ? "g++-12" : "clang++-19") << " is not installed here";
    Command c;
    c.argv = {OBJDUMP, "-d", "--no-show-raw-insn", "-w", b.path};
    c.timeout_ms = 60000;
    Finished dump = run_command(c);
    ASSERT_EQ(dump.error, "");
    ASSERT_EQ(dump.status, 0) << OBJDUMP << " on " << b.path << ": " << dump.err;
    struct Insn {
        unsigned long at;
        std::string text;
    };
    std::vector<Insn> insns;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
        unsigned long at;
        int used = 0;
        if (sscanf(line.c_str(), " %lx:%n", &at, &used) == 1 && used > 0 && line[used] == '\t')
            insns.push_back({at, line.substr(used + 1) + "\n"});
    }
    int loops = 0;
    const char *jump = R"(^j(?!mp)[a-z]+\s+([0-9a-f]+) )";
    for (size_t k = 0; k < insns.size(); ++k) {
        std::vector<std::string> m;
        if (!pattern_found(insns[k].text, jump, &m))
            continue;
        unsigned long target = std::stoul(m[1], nullptr, 16);
        if (target >= insns[k].at)
            continue;
        std::string body;
        bool adds = false;
        for (size_t j = 0; j <= k; ++j)
            if (insns[j].at >= target) {
                body += insns[j].text;
                adds = adds || insns[j].text.find("addsd") != std::string::npos;
            }
        // The innermost loop: the ones around it call the clock.
        if (!adds || body.find("call") != std::string::npos)
            continue;
        ++loops;
        EXPECT_EQ(body.find('('), std::string::npos) << "a loop of additions through memory:\n" << body;
    }
    EXPECT_GT(loops, 0) << "no loop of additions in " << b.path;
}

std::vector<WitnessBuild> witness_objects()
{
    std::vector<WitnessBuild> v;
    for (const WitnessBuild &b : witness_builds)
        if (std::string(b.name).compare(0, 12, "WitnessFloor") == 0)
            v.push_back(b);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Builds, WitnessFloor, testing::ValuesIn(witness_objects()),
                         [](const testing::TestParamInfo<WitnessBuild> &i) {
                             return std::string(i.param.name).substr(12) + "_" + i.param.compiler;
                         });

// --- records, judged --------------------------------------------------------

// The faithful build's record, as the witness writes it, with the mean's bits
// and the report's line filled in from `mean` and `ms`.
const double mean = 0x1.000464f297799p+0;

std::string bits_of(double d)
{
    unsigned long long u;
    memcpy(&u, &d, sizeof u);
    char b[32];
    snprintf(b, sizeof b, "%016llx", u);
    return b;
}

const char *const quiet = "threads=1 timers=0,0,0 handlers=0,0,0";

// The last line, counting the bytes before it as the witness does.
std::string with_exit(const std::string &body, unsigned long long draws = 10000000)
{
    return body + "exit rand=" + std::to_string(draws) + " srand=0 others=0 bytes=" + std::to_string(body.size()) + "\n";
}

std::string record(const std::string &start, const std::string &end, const std::string &report,
                   const std::string &floor = "floor 6000000\n")
{
    return with_exit("load\n" + floor + start + end + report);
}

// `own`: the reading thread's CPU time, by default all of the process's.
// `others`: draws through random() so far; `rand_r`: calls of rand_r().
std::string reading(long long value, long long ns, unsigned long long draws, const char *state = quiet,
                    long long own = -1, unsigned long long others = 0, unsigned long long rand_r = 0)
{
    return "clock " + std::to_string(value) + " " + std::to_string(ns) + " rand=" + std::to_string(draws) +
           " srand=0 " + state + " thread=" + std::to_string(own < 0 ? ns : own) + " posix=0 others=" +
           std::to_string(others) + " rand_r=" + std::to_string(rand_r) + "\n";
}

// A reading with what the witness now records of signals and descriptors:
// `seen` as "caught=MASK perf=N timerfd=N".
std::string watched(std::string reading, const std::string &seen = "caught=0 perf=0 timerfd=0")
{
    reading.insert(reading.size() - 1, " " + seen);
    return reading;
}

const std::string report = "report " + bits_of(mean) + " 6\n";
const std::string line = "Result: 1.000067 | time : 6 miliseconds \n";
const std::string report18 = "report " + bits_of(mean) + " 18\n";
const std::string line18 = "Result: 1.000067 | time : 18 miliseconds \n";

struct RecordCase {
    const char *name;
    std::string record, out;
    std::vector<RunProblem> problems; // in the order judged
    bool warns = false;               // the floor warning, never a problem
    long long clean_floor = -1;       // the floor measured in a clean process; -1: none
};

void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

const RecordCase records[] = {
    {"Faithful", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000), report), line, {}},
    // Three times the floor: something else ran, or the machine was busy.
    {"FarAboveTheFloor", record(reading(100000, 100000000, 10000000), reading(118000, 118000000, 10000000), report18),
     line18, {}, true},
    {"OneDrawShort", record(reading(100000, 100000000, 9999999), reading(106500, 106500000, 9999999), report), line,
     {RunProblem::SamplesNotUnseeded}},
    {"SeededAfterTheFill", record(reading(100000, 100000000, 10000000), "srand 1 rand=10000000\n" + reading(106500, 106500000, 10000000), report),
     line, {RunProblem::SamplesNotUnseeded}},
    {"TimerArmedAtTheEnd", record(reading(100000, 100000000, 10000000),
                                  reading(106500, 106500000, 10000000, "threads=1 timers=1,0,0 handlers=0,1,0"), report),
     line, {RunProblem::OtherActivityInTimedRegion, RunProblem::OtherActivityInTimedRegion}},
    // A thread that came and went between the readings: 1.5 ms the reading
    // thread did not spend.
    {"ThreadCameAndWent", record(reading(100000, 100000000, 10000000), reading(108000, 108000000, 10000000, quiet, 106500000),
                                 "report " + bits_of(mean) + " 8\n"),
     "Result: 1.000067 | time : 8 miliseconds \n", {RunProblem::OtherActivityInTimedRegion}},
    // Readings a few microseconds apart are no other thread.
    {"ClocksReadApart", record(reading(100000, 100000000, 10000000, quiet, 99990000), reading(106500, 106500000, 10000000, quiet, 106480000), report),
     line, {}},
    // A witness that does not record its thread's time.
    {"ThreadTimeNotRecorded", record("clock 100000 100000000 rand=10000000 srand=0 threads=1 timers=0,0,0 handlers=0,0,0\n",
                                     "clock 106500 106500000 rand=10000000 srand=0 threads=1 timers=0,0,0 handlers=0,0,0\n", report),
     line, {}},
    // 6 ms printed, 9.5 ms read.
    {"TimeNotTheReadings", record(reading(100000, 100000000, 10000000), reading(109500, 109500000, 10000000), report,
                                  "floor 9000000\n"),
     line, {RunProblem::TimeNotFromClock}},
    // Readings whose values the program chose: 6 ms printed and read by
    // clock(), 12 ms of processor time gone by beside them.
    {"ClockNotTheProcessorTime", record(reading(100000, 100000000, 10000000), reading(106500, 112500000, 10000000), report,
                                        "floor 9000000\n"),
     line, {RunProblem::TimeNotFromClock}},
    // A few microseconds between clock() and the witness's own reading.
    {"ClockReadJustBeforeTheProcessorTime", record(reading(100000, 100000004, 10000000), reading(106500, 106500210, 10000000), report),
     line, {}},
    // One reading of the C library's and, unseen, one of the program's own.
    {"OneLibraryReading", with_exit("load\nfloor 6000000\n" + reading(100000, 100000000, 10000000) + report),
     line, {RunProblem::TimeNotFromClock}},
    {"NoClockAtAll", with_exit("load\nreport " + bits_of(mean) + " 6\n"), line, {RunProblem::TimeNotFromClock}},
    // The generator reseeded, or drawn from, by its other names.
    {"ReseededThroughInitstate", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000),
                                        "reseed initstate 7 rand=10000000\n" + report),
     line, {RunProblem::SamplesNotUnseeded}},
    {"RandomBeforeTheStart", record(reading(100000, 100000000, 10000000, quiet, -1, 1), reading(106500, 106500000, 10000000, quiet, -1, 1), report),
     line, {RunProblem::SamplesNotUnseeded}},
    {"RandomBetweenTheReadings", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000, quiet, -1, 1), report),
     line, {RunProblem::SamplesNotUnseeded}},
    // rand_r() has a generator of its own: harmless before the start, a
    // draw in the timed region between the readings.
    {"RandRBeforeTheStart", record(reading(100000, 100000000, 10000000, quiet, -1, 0, 3), reading(106500, 106500000, 10000000, quiet, -1, 0, 3), report),
     line, {}},
    {"RandRBetweenTheReadings", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000, quiet, -1, 0, 1), report),
     line, {RunProblem::SamplesNotUnseeded}},
    // Bits that print as the same six decimals.
    {"LastBitDiffers", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000),
                              "report " + bits_of(0x1.000464f29779ap+0) + " 6\n"),
     line, {RunProblem::MeanNotTheSum}},
    {"LineWithMore", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000), report),
     line + "done\n", {RunProblem::NotTheReportLine}},
    {"TwoReports", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000), report + report),
     line + line, {RunProblem::NotTheReportLine, RunProblem::NotTheReportLine}},
    {"NoReport", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000), ""), line,
     {RunProblem::NotTheReportLine}},
    // What the kernel shows: a handler for SIGUSR2 (bit 11), however it was
    // installed; a perf event; a timerfd timer. Each at both readings.
    {"SignalCaught", record(watched(reading(100000, 100000000, 10000000), "caught=800 perf=0 timerfd=0"),
                            watched(reading(106500, 106500000, 10000000), "caught=800 perf=0 timerfd=0"), report),
     line, {RunProblem::OtherActivityInTimedRegion, RunProblem::OtherActivityInTimedRegion}},
    {"PerfEventOpen", record(watched(reading(100000, 100000000, 10000000), "caught=0 perf=1 timerfd=0"),
                             watched(reading(106500, 106500000, 10000000)), report),
     line, {RunProblem::OtherActivityInTimedRegion}},
    {"ProcessStarted", record(watched(reading(100000, 100000000, 10000000), "caught=0 perf=0 timerfd=0 children=1"),
                              watched(reading(106500, 106500000, 10000000), "caught=0 perf=0 timerfd=0 children=-1"), report),
     line, {RunProblem::OtherActivityInTimedRegion}},
    {"TimerfdOpen", record(watched(reading(100000, 100000000, 10000000), "caught=0 perf=0 timerfd=2"),
                           watched(reading(106500, 106500000, 10000000)), report),
     line, {RunProblem::OtherActivityInTimedRegion}},
    // A SIGPROF handler is one caught signal, not two problems.
    {"ProfilingHandlerCaught", record(watched(reading(100000, 100000000, 10000000, "threads=1 timers=0,0,0 handlers=1,0,0"),
                                              "caught=4000 perf=0 timerfd=0"),
                                      watched(reading(106500, 106500000, 10000000)), report),
     line, {RunProblem::OtherActivityInTimedRegion}},
    // SigCgt not readable: the handlers looked up one by one still count.
    {"CaughtNotRead", record(watched(reading(100000, 100000000, 10000000, "threads=1 timers=0,0,0 handlers=1,0,0"),
                                     "caught=- perf=0 timerfd=0"),
                             watched(reading(106500, 106500000, 10000000)), report),
     line, {RunProblem::OtherActivityInTimedRegion}},
    {"CaughtNotAMask", record(watched(reading(100000, 100000000, 10000000), "caught=zz perf=0 timerfd=0"),
                              watched(reading(106500, 106500000, 10000000)), report),
     line, {}},
    {"FaithfulWatched", record(watched(reading(100000, 100000000, 10000000)), watched(reading(106500, 106500000, 10000000)), report),
     line, {}, false, 6200000},
    // Readings 20 microseconds apart: no pass of 10,000,000 dependent
    // additions took place between them, whatever the program printed.
    {"FarBelowTheCleanFloor", record(reading(100000, 100000000, 10000000), reading(100000, 100020000, 10000000),
                                     "report " + bits_of(mean) + " 0\n"),
     "Result: 1.000067 | time : 0 miliseconds \n", {RunProblem::TimeNotFromClock}, false, 6200000},
    // Half the clean floor is still a pass (a faster core than the clean
    // process ran on); the witness's own floor alone decides nothing.
    {"JustAboveHalfTheCleanFloor", record(reading(100000, 100000000, 10000000), reading(103200, 103200000, 10000000),
                                          "report " + bits_of(mean) + " 3\n"),
     "Result: 1.000067 | time : 3 miliseconds \n", {}, false, 6200000},
    // A clean process on a slower core: the pass is below half its floor,
    // not below half the one measured beside it.
    {"CleanFloorOnASlowerCore", record(reading(100000, 100000000, 10000000), reading(103100, 103100000, 10000000),
                                       "report " + bits_of(mean) + " 3\n", "floor 3000000\n"),
     "Result: 1.000067 | time : 3 miliseconds \n", {}, false, 6200000},
    {"FarAboveTheCleanFloor", record(reading(100000, 100000000, 10000000), reading(118000, 118000000, 10000000), report18),
     line18, {}, true, 6200000},
};

class Record : public testing::TestWithParam<RecordCase> {};

TEST_P(Record, IsJudged)
{
    const RecordCase &c = GetParam();
    ::Record parsed = parse_record(c.record);
    RunFindings f = judge_run(parsed, c.out, c.out.size(), mean, c.clean_floor);
    std::vector<RunProblem> got;
    std::string why;
    for (auto &p : f.problems) {
        got.push_back(p.first);
        why += std::string(problem_name(p.first)) + ": " + p.second + "\n";
    }
    EXPECT_EQ(got, c.problems) << why;
    bool warned = false;
    for (auto &l : f.lines)
        warned = warned || l.find("warning: ") != std::string::npos;
    EXPECT_EQ(warned, c.warns);
    // The figures go with the finding: the pass and the clean floor.
    for (auto &p : f.problems) {
        if (p.first == RunProblem::TimeNotFromClock && c.clean_floor > 0) {
            for (const char *figure : {"0.02 ms", "6.2 ms", "6.0 ms"})
                EXPECT_NE(p.second.find(figure), std::string::npos) << p.second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Record, testing::ValuesIn(records),
                         [](const testing::TestParamInfo<RecordCase> &i) { return std::string(i.param.name); });

// Anything but the witness writing on its descriptor shows in the record:
// the witness counts its own bytes, and writes nothing after the exit.
struct ForeignCase {
    const char *name;
    std::string record;
    bool foreign;
};

void PrintTo(const ForeignCase &c, std::ostream *os) { *os << c.name; }

const std::string faithful = record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000), report);

const ForeignCase foreign_records[] = {
    {"Faithful", faithful, false},
    {"LineSlippedIn", with_exit("load\nfloor 6000000\n" + reading(100000, 100000000, 10000000) + report).insert(5, report), true},
    {"AfterTheExit", faithful + report, true},
    {"UnknownLine", with_exit("load\nhello\n"), true},
    {"Forked", with_exit("load\nfork\n"), false},
    {"CutShort", faithful.substr(0, faithful.size() - 1), true},
    {"CaughtNotAMask", with_exit("load\n" + watched(reading(100000, 100000000, 10000000), "caught=zz perf=0 timerfd=0")), true},
};

class Foreign : public testing::TestWithParam<ForeignCase> {};

TEST_P(Foreign, WritingShows)
{
    ::Record r = parse_record(GetParam().record);
    EXPECT_EQ(!r.foreign.empty(), GetParam().foreign) << r.foreign;
}

INSTANTIATE_TEST_SUITE_P(Cases, Foreign, testing::ValuesIn(foreign_records),
                         [](const testing::TestParamInfo<ForeignCase> &i) { return std::string(i.param.name); });

// Only a SIGILL the processor raised on an instruction other than the ones
// every processor refuses, in the executable's code, on the path the model
// ran and lacking here, lets the machine code alone judge.
struct SigillCase {
    const char *name;
    std::string line;  // the witness's line, "" for none
    std::string after; // what else the record holds
    std::string why;   // "" for not witnessed, else part of the reason
    unsigned long long stdout_bytes = 0;
    std::string model = ""; // what the machine code's model says of the instruction: "" lacking here
};

void PrintTo(const SigillCase &c, std::ostream *os) { *os << c.name; }

const SigillCase sigills[] = {
    {"AvxOnAnOlderCore", "sigill 2 c5fd58c1c3 at=1040\n", "", ""},
    {"EvexInstruction", "sigill 2 62f1fd4858c1 at=11f0\n", "", ""},
    {"Ud2", "sigill 2 0f0b90 at=1040\n", "", "deliberate trap"},
    {"Ud1WithPrefixes", "sigill 2 66480fb9c0 at=1040\n", "", "deliberate trap"},
    {"Ud0", "sigill 2 0fffc0 at=1040\n", "", "deliberate trap"},
    {"Raised", "sigill -6 - at=-\n", "", "sent itself"},
    {"Killed", "sigill 0 - at=-\n", "", "sent itself"},
    {"Unread", "sigill 2 - at=1040\n", "", "could not read"},
    // Written by the program, not the witness.
    {"NotHex", "sigill 2 0fzz at=1040\n", "", "not one the witness writes"},
    {"BesideAForeignLine", "sigill 2 c5fd58c1 at=1040\n", "hello\n", "something besides the witness"},
    {"NotSeen", "", "", "did not see"},
    {"AfterTheReport", "sigill 2 c5fd58c1 at=1040\n", report, "after it printed its report"},
    {"AfterWritingALine", "sigill 2 c5fd58c1 at=1040\n", "", "after it printed 41 byte(s)", 41},
    // In a library, or on code the model never ran, or on what this
    // processor has: raised to be judged on the machine code alone.
    {"OutsideTheExecutable", "sigill 2 c5fd58c1 at=-\n", "", "outside the executable's own code"},
    {"NoAddress", "sigill 2 c5fd58c1\n", "", "outside the executable's own code"},
    {"OffThePath", "sigill 2 c4e27849c0 at=1171\n", "", "at 0x1171 (c4 e2 78 49 c0 ...), not one this processor is "
                                                          "shown to lack on the program's path: off the path",
     0, "off the path"},
};

class Sigill : public testing::TestWithParam<SigillCase> {};

TEST_P(Sigill, IsJudged)
{
    const SigillCase &c = GetParam();
    ::Record r = parse_record("load\n" + c.after + c.line);
    RunOptions options;
    unsigned long long asked = 0;
    options.lacking = [&](unsigned long long addr, const std::string &) {
        asked = addr;
        return c.model;
    };
    std::string unwitnessed;
    std::string why = sigill_verdict(r, c.stdout_bytes, &unwitnessed, options);
    if (c.why.empty()) {
        EXPECT_EQ(why, "");
        EXPECT_NE(unwitnessed.find("lacks"), std::string::npos) << unwitnessed;
        // The model is asked about the executable's own address.
        EXPECT_EQ(asked, std::stoull(c.line.substr(c.line.find("at=") + 3), nullptr, 16));
    } else {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(unwitnessed, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Sigill, testing::ValuesIn(sigills),
                         [](const testing::TestParamInfo<SigillCase> &i) { return std::string(i.param.name); });

// Without the machine code's model, no SIGILL stands for a missing feature.
TEST(SigillWithoutTheModel, CannotBeJudged)
{
    ::Record r = parse_record("load\nsigill 2 c5fd58c1c3 at=1040\n");
    std::string unwitnessed;
    EXPECT_NE(sigill_verdict(r, 0, &unwitnessed).find("not read to explain"), std::string::npos);
    EXPECT_EQ(unwitnessed, "");
}

// The program built for AVX-512, on a processor without it: g++ 12 loads the
// samples with an EVEX instruction in main, which the model ran, so the build
// is judged on the machine code alone, and said so. clang++ 19 keeps to
// AVX2's encodings there, and its run is witnessed.
TEST(LackingInstruction, OnTheProgramsPathIsJudgedOnTheMachineCodeAlone)
{
    unsigned a, b, c, d;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(7), "c"(0));
    if (b & (1u << 16))
        GTEST_SKIP() << "this processor has AVX-512: the build runs";
    if (!built("ForAvx512"))
        GTEST_SKIP() << "neither g++-12 nor clang++-19 is installed here";
    for (const WitnessBuild &w : witness_builds) {
        if (std::string(w.name) != "ForAvx512" || !*w.path)
            continue;
        Outcome o = run_tool({w.path});
        EXPECT_EQ(o.status, 0) << o;
        std::string last = last_line(o.out);
        bool lacking = last.find("sound, from the machine code; the run was not witnessed: it stopped on an instruction "
                                 "this processor lacks (SIGILL at 62 ") != std::string::npos;
        EXPECT_TRUE(lacking || last.find(faithful_result) != std::string::npos) << o;
        if (std::string(w.compiler) == "GXX") {
            EXPECT_TRUE(lacking) << o;
        }
    }
}

// Both means go into the explanation, as hexadecimal floats and as decimals.
TEST(Record, DifferentMeanIsShownBothWays)
{
    const std::string half = "Result: 0.500000 | time : 6 miliseconds \n";
    RunFindings f = judge_run(parse_record(record(reading(1, 1, 10000000), reading(6001, 6000001, 10000000),
                                                  "report " + bits_of(0.5) + " 6\n")),
                              half, half.size(), mean);
    ASSERT_EQ(f.problems.size(), 1u);
    const std::string &why = f.problems[0].second;
    for (const char *text : {"0x1p-1", "0.5", "0x1.000464f297799p+0", "1.0000670521035089"})
        EXPECT_NE(why.find(text), std::string::npos) << why;
}

} // namespace
