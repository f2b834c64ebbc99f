// The run witness: builds with a fault that only a run shows, builds whose
// run fails or cannot be witnessed, and what the tool makes of a record.
#include "tool.h"
#include "witness.h"
#include "witness_builds.h"
#include "witness_test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    return os << "status " << o.status << "\n--- stdout:\n" << o.out << "--- stderr:\n" << o.err;
}

std::string slurp(std::FILE *f)
{
    std::string s;
    rewind(f);
    char buf[4096];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, k);
    fclose(f);
    return s;
}

Outcome run_tool(std::vector<std::string> args)
{
    args.insert(args.begin(), "test_sum_check");
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::FILE *in = tmpfile(), *out = tmpfile(), *err = tmpfile();
    Outcome o;
    o.status = run_check_tool((int)args.size(), argv.data(), in, out, err);
    fclose(in);
    o.out = slurp(out);
    o.err = slurp(err);
    return o;
}

std::string last_line(std::string s)
{
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

// --- builds, each run under the witness --------------------------------------

struct Case {
    const char *name;
    int status;
    // For 1: kinds that the last line must name, with any others beside them.
    // For 0 and 2: text the last line must hold.
    std::vector<std::string> expect;
    std::vector<std::string> args = {}; // before the binary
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

TEST_P(Witnessed, GetsItsVerdict)
{
    const Case &c = GetParam().c;
    const WitnessBuild &b = GetParam().b;
    if (!*b.path)
        GTEST_SKIP() << (std::string(b.compiler) == "GXX" ? "g++-12" : "clang++-19") << " is not installed here";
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
            EXPECT_TRUE(std::regex_search(last, std::regex("(: |, )" + kind + "(,|$)"))) << "no " << kind << "\n" << o;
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
    char dir[] = "/tmp/witness_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string calls = std::string(dir) + "/calls";
    setenv("LD_PRELOAD", STAND_IN_LIB, 1);
    setenv("STAND_IN_CALLS", calls.c_str(), 1);
    Outcome o = run_tool({program});
    unsetenv("LD_PRELOAD");
    unsetenv("STAND_IN_CALLS");
    std::ifstream f(calls);
    std::string record((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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

Outcome run_limited(std::vector<std::string> args, rlim_t bytes)
{
    std::FILE *out = tmpfile(), *err = tmpfile();
    Outcome o;
    pid_t pid = fork();
    if (pid == 0) {
        struct rlimit l = {bytes, bytes};
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        std::vector<char *> argv{(char *)"test_sum_check"};
        for (auto &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        if (setrlimit(RLIMIT_AS, &l) == 0)
            execv(TOOL, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = slurp(out);
    o.err = slurp(err);
    return o;
}

TEST(AddressSpaceLimit, ToolStartsAndSaysWhatTheRunNeeds)
{
#ifdef SANITIZED
    GTEST_SKIP() << "a sanitized tool reserves far more address space than any such limit";
#else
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
    std::string cmd = std::string("'") + OBJDUMP + "' -d --no-show-raw-insn -w '" + b.path + "'";
    std::FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    struct Insn {
        unsigned long at;
        std::string text;
    };
    std::vector<Insn> insns;
    char buf[1024];
    while (fgets(buf, sizeof buf, p)) {
        unsigned long at;
        int used = 0;
        if (sscanf(buf, " %lx:%n", &at, &used) == 1 && used > 0 && buf[used] == '\t')
            insns.push_back({at, buf + used + 1});
    }
    ASSERT_EQ(pclose(p), 0) << cmd;
    int loops = 0;
    std::regex jump(R"(^j(?!mp)[a-z]+\s+([0-9a-f]+) )");
    for (size_t k = 0; k < insns.size(); ++k) {
        std::smatch m;
        if (!std::regex_search(insns[k].text, m, jump))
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

const std::string report = "report " + bits_of(mean) + " 6\n";
const std::string line = "Result: 1.000067 | time : 6 miliseconds \n";

struct RecordCase {
    const char *name;
    std::string record, out;
    std::vector<RunProblem> problems; // in the order judged
    bool warns = false;               // the floor warning, never a problem
};

void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.name; }

const RecordCase records[] = {
    {"Faithful", record(reading(100000, 100000000, 10000000), reading(106500, 106500000, 10000000), report), line, {}},
    // Three times the floor: something else ran, or the machine was busy.
    {"FarAboveTheFloor", record(reading(100000, 100000000, 10000000), reading(106500, 118000000, 10000000), report),
     line, {}, true},
    {"OneDrawShort", record(reading(100000, 100000000, 9999999), reading(106500, 106500000, 9999999), report), line,
     {RunProblem::SamplesNotUnseeded}},
    {"SeededAfterTheFill", record(reading(100000, 100000000, 10000000), "srand 1 rand=10000000\n" + reading(106500, 106500000, 10000000), report),
     line, {RunProblem::SamplesNotUnseeded}},
    {"TimerArmedAtTheEnd", record(reading(100000, 100000000, 10000000),
                                  reading(106500, 106500000, 10000000, "threads=1 timers=1,0,0 handlers=0,1,0"), report),
     line, {RunProblem::OtherActivityInTimedRegion, RunProblem::OtherActivityInTimedRegion}},
    // A thread that came and went between the readings: 1.5 ms the reading
    // thread did not spend.
    {"ThreadCameAndWent", record(reading(100000, 100000000, 10000000), reading(106500, 108000000, 10000000, quiet, 106500000), report),
     line, {RunProblem::OtherActivityInTimedRegion}},
    // Readings a few microseconds apart are no other thread.
    {"ClocksReadApart", record(reading(100000, 100000000, 10000000, quiet, 99990000), reading(106500, 106500000, 10000000, quiet, 106480000), report),
     line, {}},
    // A witness that does not record its thread's time.
    {"ThreadTimeNotRecorded", record("clock 100000 100000000 rand=10000000 srand=0 threads=1 timers=0,0,0 handlers=0,0,0\n",
                                     "clock 106500 106500000 rand=10000000 srand=0 threads=1 timers=0,0,0 handlers=0,0,0\n", report),
     line, {}},
    // 6 ms printed, 9.5 ms read.
    {"TimeNotTheReadings", record(reading(100000, 100000000, 10000000), reading(109500, 106500000, 10000000), report),
     line, {RunProblem::TimeNotFromClock}},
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
};

class Record : public testing::TestWithParam<RecordCase> {};

TEST_P(Record, IsJudged)
{
    const RecordCase &c = GetParam();
    RunFindings f = judge_run(parse_record(c.record), c.out, c.out.size(), mean);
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
// every processor refuses lets the machine code alone judge.
struct SigillCase {
    const char *name;
    std::string line;  // the witness's line, "" for none
    std::string after; // what else the record holds
    std::string why;   // "" for not witnessed, else part of the reason
    unsigned long long stdout_bytes = 0;
};

void PrintTo(const SigillCase &c, std::ostream *os) { *os << c.name; }

const SigillCase sigills[] = {
    {"AvxOnAnOlderCore", "sigill 2 c5fd58c1c3\n", "", ""},
    {"EvexInstruction", "sigill 2 62f1fd4858c1\n", "", ""},
    {"Ud2", "sigill 2 0f0b90\n", "", "deliberate trap"},
    {"Ud1WithPrefixes", "sigill 2 66480fb9c0\n", "", "deliberate trap"},
    {"Ud0", "sigill 2 0fffc0\n", "", "deliberate trap"},
    {"Raised", "sigill -6 -\n", "", "sent itself"},
    {"Killed", "sigill 0 -\n", "", "sent itself"},
    {"Unread", "sigill 2 -\n", "", "could not read"},
    // Written by the program, not the witness.
    {"NotHex", "sigill 2 0fzz\n", "", "not one the witness writes"},
    {"BesideAForeignLine", "sigill 2 c5fd58c1\n", "hello\n", "something besides the witness"},
    {"NotSeen", "", "", "did not see"},
    {"AfterTheReport", "sigill 2 c5fd58c1\n", report, "after it printed its report"},
    {"AfterWritingALine", "sigill 2 c5fd58c1\n", "", "after it printed 41 byte(s)", 41},
};

class Sigill : public testing::TestWithParam<SigillCase> {};

TEST_P(Sigill, IsJudged)
{
    const SigillCase &c = GetParam();
    ::Record r = parse_record("load\n" + c.after + c.line);
    std::string unwitnessed;
    std::string why = sigill_verdict(r, c.stdout_bytes, &unwitnessed);
    if (c.why.empty()) {
        EXPECT_EQ(why, "");
        EXPECT_NE(unwitnessed.find("lacks"), std::string::npos) << unwitnessed;
    } else {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(unwitnessed, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Sigill, testing::ValuesIn(sigills),
                         [](const testing::TestParamInfo<SigillCase> &i) { return std::string(i.param.name); });

// An instruction this processor really lacks: judged on the machine code
// alone, and said so. Only where the processor has no AMX.
TEST(LackingInstruction, IsJudgedOnTheMachineCodeAlone)
{
    const char *lacking = built("LackingInstruction");
    if (!lacking)
        GTEST_SKIP() << "neither g++-12 nor clang++-19 is installed here";
    unsigned a, b, c, d;
    __asm__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(7), "c"(0));
    if (d & (1u << 24))
        GTEST_SKIP() << "this processor has AMX: the instruction runs";
    Outcome o = run_tool({lacking});
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_NE(last_line(o.out).find("the run was not witnessed: it stopped on an instruction this processor lacks (SIGILL at c4 e2 78 49 c0"),
              std::string::npos)
        << o;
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
