#include "witness.h"

#include "child.h"
#include "elf/elf_file.h"
#include "witness_paths.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

namespace {

const unsigned long long samples = 10000000;
const char report_format[] = "Result: %f | time : %d miliseconds \n";
// Far more than the one line a faithful build writes, and than the few
// hundred bytes of the witness's record; the rest is counted, read and
// dropped, so that a program writing without end cannot fill memory.
const size_t kept_bytes = 1u << 20;
// A pass from memory costs about what the chain alone does; far above it,
// something else took processor time in the timed region, or the machine was
// busy: shared machines are noisy, so that is a warning.
const double floor_warning = 1.5;
// clock() and the witness's own reading of the same processor time, a few
// microseconds apart at each reading.
const long long clock_agreement_us = 250;
// The process's and the thread's clocks are read one after the other, a few
// microseconds apart; a thread's real work shows far above this.
const long long other_threads_ns = 500000;

std::string hexfloat(double d)
{
    char b[64];
    snprintf(b, sizeof b, "%a", d);
    return b;
}

std::string decimal(double d)
{
    char b[64];
    snprintf(b, sizeof b, "%.17g", d);
    return b;
}

std::string report_line(double mean, int ms)
{
    char b[512];
    snprintf(b, sizeof b, report_format, mean, ms);
    return b;
}

// What the program wrote, fit to be put in one of the tool's lines: a
// carriage return, an escape sequence or a new line of its own could
// otherwise draw over the verdict on a terminal, or pass for one in a log.
std::string printable(std::string l)
{
    for (char &c : l)
        if ((unsigned char)c < 0x20 || c == 0x7f)
            c = '?';
    return l;
}

// The program's text as lines the tool prints: quoted, so that nothing it
// writes can pass for a verdict, and cut short.
void quote(std::vector<std::string> &lines, const char *stream, const std::string &text, unsigned long long total)
{
    if (total == 0)
        return;
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (n < 4 && std::getline(in, l)) {
        if (l.size() > 120)
            l = l.substr(0, 120) + "...";
        lines.push_back(std::string("  ") + stream + "| " + printable(l));
        ++n;
    }
    if (total > text.size() || std::getline(in, l))
        lines.push_back(std::string("  ") + stream + "| ... (" + std::to_string(total) + " bytes in all)");
}

struct Outcome {
    std::string why_not;   // a reason the run cannot be judged
    std::string unwitnessed; // a reason nothing was witnessed, though nothing failed
    std::string out, err, record;
    unsigned long long out_bytes = 0, err_bytes = 0;
};

std::string first_line(const std::string &s)
{
    std::string l = printable(s.substr(0, s.find('\n')));
    return l.size() > 200 ? l.substr(0, 200) + "..." : l;
}

// A signal's name as signal.h spells it.
std::string signal_name(int sig)
{
    const char *n = sigabbrev_np(sig);
    if (n)
        return std::string("SIG") + n;
    if (sig >= SIGRTMIN && sig <= SIGRTMAX)
        return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    return "signal " + std::to_string(sig);
}

std::string signal_text(int sig)
{
    const char *d = strsignal(sig);
    return "signal " + std::to_string(sig) + (d ? std::string(" (") + d + ")" : "");
}

// The loader splits LD_PRELOAD at blanks and colons: a library whose path
// holds one is handed over as an open descriptor instead, which the witness
// closes once it is loaded. The path to preload, or "" and `why`.
std::string preload_path(const std::string &library, Fd &lib, std::string *why)
{
    if (library.find_first_of(" \t\n:") == std::string::npos)
        return library;
    lib.reset(open(library.c_str(), O_RDONLY | O_CLOEXEC));
    if (!lib) {
        *why = "cannot open the witness library " + library + ": " + strerror(errno);
        return "";
    }
    return "/proc/self/fd/4";
}

// The environment as it is, with the witness added after any preload the
// user has set; once loaded, the witness gives LD_PRELOAD back the user's
// value, passed beside it. The record goes to descriptor 3, the library's
// descriptor, where there is one, to 4.
std::vector<std::string> witness_environment(const std::string &preloaded, bool library_fd)
{
    std::vector<std::string> env;
    std::string preload = preloaded;
    for (char **e = environ; *e; ++e) {
        std::string v = *e;
        if (v.compare(0, 11, "LD_PRELOAD=") == 0) {
            if (v.size() > 11) {
                preload = v.substr(11) + ":" + preloaded;
                env.push_back("TEST_SUM_WITNESS_PRELOAD=" + v.substr(11));
            }
        } else if (v.compare(0, 17, "TEST_SUM_WITNESS_") != 0) {
            env.push_back(v);
        }
    }
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back("TEST_SUM_WITNESS_FD=3");
    env.push_back("TEST_SUM_WITNESS_PARENT=" + std::to_string(getpid()));
    if (library_fd)
        env.push_back("TEST_SUM_WITNESS_LIBRARY_FD=4");
    return env;
}

// Why a run that ran cannot be judged from its record, or "" (and perhaps
// `unwitnessed`) when it can.
std::string run_problem(const Finished &f, const Outcome &o, unsigned long long record_total,
                        const std::string &library, const RunOptions &options, std::string *unwitnessed)
{
    if (record_total > o.record.size())
        return "something besides the witness wrote on its record's descriptor, so the record is no evidence: " +
               std::to_string(record_total) + " bytes, far more than the witness writes";
    if (f.signal == SIGILL)
        return sigill_verdict(parse_record(o.record), o.out_bytes, unwitnessed, options);
    if (f.signal)
        return "the run ended with " + signal_text(f.signal);
    if (f.status != 0)
        return "the run failed with exit status " + std::to_string(f.status) + (o.err.empty() ? "" : ": " + first_line(o.err));
    Record r = parse_record(o.record);
    if (!r.loaded)
        return "the witness did not load into the run (" + library + ")";
    // What it saw after a broken record would be taken for what happened.
    if (!r.exited)
        return "the witness's record stops before the program's exit: the program closed the record's "
               "descriptor, or ended without exit() (by _exit, or by running another program in its place)";
    if (!r.foreign.empty())
        return "something besides the witness wrote on its record's descriptor, so the record is no evidence: " +
               r.foreign;
    return "";
}

Outcome run_witnessed(const std::string &binary, const std::string &library, const RunOptions &options)
{
    Outcome o;
    Fd lib;
    std::string preloaded = preload_path(library, lib, &o.why_not);
    if (preloaded.empty())
        return o;
    // Standard input from /dev/null, the outputs and the record read as the
    // run goes, each kept up to its cap and counted: what the witness has
    // written is out of the program's reach, which could rewrite a file it
    // found in /proc/self/fd in place. Nothing else the tool inherited: a
    // plain run from a terminal has only its three streams, and a
    // descriptor of the tool's caller is no place for the build to write.
    Command c;
    c.argv = {binary.find('/') == std::string::npos ? "./" + binary : binary};
    c.env = witness_environment(preloaded, (bool)lib);
    c.whole_env = true;
    c.extra = {Command::capture};
    if (lib)
        c.extra.push_back(lib.get());
    c.keep_bytes = kept_bytes;
    c.timeout_ms = options.time_limit_s * 1000LL;
    // Once the program has exited, whatever it left behind gets a moment to
    // close its streams, and is then killed with its group.
    c.linger_ms = 1000;
    Finished f = run_command(c);
    o.out = std::move(f.out);
    o.err = std::move(f.err);
    o.out_bytes = f.out_bytes;
    o.err_bytes = f.err_bytes;
    unsigned long long record_total = 0;
    if (!f.extra.empty()) {
        o.record = std::move(f.extra[0].text);
        record_total = f.extra[0].bytes;
    }
    switch (f.failure) {
    case Finished::Failure::None:
        o.why_not = run_problem(f, o, record_total, library, options, &o.unwitnessed);
        break;
    case Finished::Failure::Setup: o.why_not = std::string("cannot set up the run: ") + strerror(f.errnum); break;
    case Finished::Failure::Start: o.why_not = "cannot run it: " + std::string(strerror(f.errnum)); break;
    case Finished::Failure::Poll: o.why_not = std::string("poll failed: ") + strerror(f.errnum); break;
    case Finished::Failure::Wait: o.why_not = std::string("waitpid failed: ") + strerror(f.errnum); break;
    case Finished::Failure::TimedOut:
        o.why_not = "the run did not finish within " + std::to_string(options.time_limit_s) + " s; it was killed";
        break;
    }
    return o;
}

} // namespace

// The installed tool finds its helpers (the witness, the oracle) from its
// own directory, in the install's libdir and libexecdir, and only there: one
// that quietly used a build tree's would hide a broken install. The build tree's tool
// (and the tests, which run the tool in-process) use the one just built.
std::string installed_helper(const char *from_bindir, const char *built, std::string *looked)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, (size_t)n) : "";
    dir = dir.substr(0, dir.rfind('/'));
    std::string beside = dir + "/" + from_bindir;
    if (!dir.empty() && access(beside.c_str(), R_OK) == 0)
        return beside;
    const std::string bindir = std::string("/") + WITNESS_BINDIR;
    bool installed = dir.size() >= bindir.size() && dir.compare(dir.size() - bindir.size(), bindir.size(), bindir) == 0;
    if (!installed && access(built, R_OK) == 0)
        return built;
    *looked = dir.empty() ? std::string("(the tool's own path is unknown)")
                          : std::filesystem::path(beside).lexically_normal().string();
    if (!installed)
        *looked += " and " + std::string(built);
    return "";
}

namespace {

// The first sign in a record of something besides the witness writing on it.
void foreign(Record &r, const std::string &why)
{
    if (r.foreign.empty())
        r.foreign = why;
}

// A reading of clock(), with what it shows of signals and event descriptors
// where the witness records them; false when `l` is no reading.
bool parse_reading(const std::string &l, Record &r)
{
    Reading c;
    if (sscanf(l.c_str(),
               "clock %lld %lld rand=%llu srand=%llu threads=%d timers=%d,%d,%d handlers=%d,%d,%d thread=%lld posix=%d others=%llu rand_r=%llu",
               &c.value, &c.cpu_ns, &c.rand, &c.srand, &c.threads, &c.timers[0], &c.timers[1], &c.timers[2],
               &c.handlers[0], &c.handlers[1], &c.handlers[2], &c.thread_ns, &c.posix_timers, &c.others, &c.rand_r) < 11)
        return false;
    size_t k = l.find(" caught=");
    char mask[24];
    if (k != std::string::npos &&
        sscanf(l.c_str() + k, " caught=%23s perf=%d timerfd=%d children=%d", mask, &c.perf, &c.timerfd, &c.children) >= 3 &&
        strcmp(mask, "-") != 0) {
        char *end = nullptr;
        errno = 0;
        c.caught = strtoull(mask, &end, 16);
        c.caught_known = end && *end == 0 && errno == 0;
        if (!c.caught_known)
            foreign(r, "a reading whose caught signals are not a mask: \"" + printable(mask) + "\"");
    }
    r.readings.push_back(c);
    return true;
}

// The SIGILL the witness saw: its code, the instruction's first bytes and,
// when the instruction is the executable's own, where.
bool parse_sigill(const std::string &l, Record &r)
{
    int code;
    char hex[64];
    if (sscanf(l.c_str(), "sigill %d %63s", &code, hex) != 2)
        return false;
    r.sigill = true;
    r.sigill_code = code;
    r.sigill_bytes = std::string(hex) == "-" ? "" : hex;
    size_t k = l.find(" at=");
    unsigned long long addr;
    if (k != std::string::npos && sscanf(l.c_str() + k, " at=%llx", &addr) == 1) {
        r.sigill_in_executable = true;
        r.sigill_addr = addr;
    }
    return true;
}

// The last line, written at the exit; `start` is where it starts. The
// witness counts what it writes: anything more on its descriptor was written
// by the program.
bool parse_exit(const std::string &l, size_t start, Record &r)
{
    unsigned long long bytes;
    int used = 0;
    if (sscanf(l.c_str(), "exit rand=%llu srand=%llu others=%llu bytes=%llu%n", &r.exit_rand, &r.exit_srand,
               &r.exit_others, &bytes, &used) != 4 || used != (int)l.size())
        return false;
    r.exited = true;
    if (bytes != start)
        foreign(r, "the record holds " + std::to_string(start) + " bytes before its last line where the witness wrote " +
                       std::to_string(bytes));
    return true;
}

// The other lines: the witness loaded, a fork, the floor, a reseeding call,
// a report.
bool parse_event(const std::string &l, Record &r)
{
    unsigned long long bits;
    unsigned seed;
    long long ns;
    int ms;
    char name[16];
    if (l == "load") {
        r.loaded = true;
    } else if (l == "fork") {
        ++r.forks;
    } else if (sscanf(l.c_str(), "floor %lld", &ns) == 1) {
        r.floor_ns = ns;
    } else if (sscanf(l.c_str(), "srand %u", &seed) == 1) {
        r.seeds.push_back("srand(" + std::to_string(seed) + ")");
    } else if (sscanf(l.c_str(), "reseed %15s %u", name, &seed) == 2) {
        std::string n = printable(name);
        r.seeds.push_back(n == "setstate" ? "setstate()" : n + "(" + std::to_string(seed) + (n == "initstate" ? ", ...)" : ")"));
    } else if (sscanf(l.c_str(), "report %llx %d", &bits, &ms) == 2) {
        if (r.reports++ == 0) {
            r.mean_bits = bits;
            r.ms = ms;
        }
    } else {
        return false;
    }
    return true;
}

} // namespace

Record parse_record(const std::string &text)
{
    Record r;
    std::istringstream in(text);
    std::string l;
    size_t at = 0; // where the line starts
    while (std::getline(in, l)) {
        const size_t start = at;
        at += l.size() + 1;
        if (r.exited)
            foreign(r, "the record goes on after the program's exit");
        if (at > text.size())
            foreign(r, "the record's last line is cut short");
        if (!parse_event(l, r) && !parse_reading(l, r) && !parse_sigill(l, r) && !parse_exit(l, start, r))
            foreign(r, "a line the witness never writes: \"" + printable(l.substr(0, 60)) + "\"");
    }
    return r;
}

namespace {

// UD0, UD1 and UD2 (0f ff, 0f b9, 0f 0b), after any prefixes: the
// instructions every processor refuses, which a program only runs to trap.
bool deliberate_trap(const std::string &hex)
{
    size_t k = 0;
    auto digit = [&](size_t i) {
        char c = i < hex.size() ? hex[i] : 0;
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    auto byte = [&](size_t i) { return digit(i) < 0 || digit(i + 1) < 0 ? -1 : digit(i) * 16 + digit(i + 1); };
    for (int b; (b = byte(k)) >= 0; k += 2) {
        bool prefix = b == 0x66 || b == 0x67 || b == 0xf0 || b == 0xf2 || b == 0xf3 || b == 0x2e || b == 0x36 ||
                      b == 0x3e || b == 0x26 || b == 0x64 || b == 0x65 || (b >= 0x40 && b <= 0x4f);
        if (!prefix)
            break;
    }
    int b1 = byte(k + 2);
    return byte(k) == 0x0f && (b1 == 0x0b || b1 == 0xb9 || b1 == 0xff);
}

} // namespace

std::string sigill_verdict(const Record &r, unsigned long long stdout_bytes, std::string *unwitnessed,
                           const RunOptions &options)
{
    if (!r.sigill)
        return "the run ended with SIGILL that the witness did not see raised (the program handled it itself, or "
               "the witness was not loaded)";
    if (r.sigill_code <= 0)
        return "the run ended with SIGILL that the program sent itself (raise or kill), not one an instruction raised";
    if (!r.foreign.empty())
        return "the run ended with SIGILL, and something besides the witness wrote on its record's descriptor: " +
               r.foreign;
    if (r.sigill_bytes.empty())
        return "the run ended with SIGILL on an instruction the witness could not read";
    if (r.sigill_bytes.find_first_not_of("0123456789abcdef") != std::string::npos || r.sigill_bytes.size() % 2)
        return "the run ended with SIGILL, and the record's line for it is not one the witness writes";
    if (deliberate_trap(r.sigill_bytes))
        return "the run ended with SIGILL on a deliberate trap (ud0, ud1 or ud2: " + r.sigill_bytes.substr(0, 8) +
               "), not an instruction this processor lacks";
    // A build for a processor it cannot run on stops before it prints.
    if (r.reports > 0 || stdout_bytes > 0)
        return "the run ended with SIGILL after it printed " + (r.reports > 0 ? std::string("its report") :
                                                                 std::to_string(stdout_bytes) + " byte(s)");
    std::string shown;
    for (size_t k = 0; k + 2 <= r.sigill_bytes.size() && k < 16; k += 2)
        shown += (k ? " " : "") + r.sigill_bytes.substr(k, 2);
    // Only an instruction the program's own path reaches, which the
    // processor really lacks, is a build this machine cannot run: one in a
    // constructor the model never ran, or in a library, could be raised on
    // purpose to be judged on the machine code alone.
    if (!r.sigill_in_executable)
        return "the run ended with SIGILL (at " + shown + " ...) outside the executable's own code";
    char at[32];
    snprintf(at, sizeof at, "%#llx", r.sigill_addr);
    if (!options.lacking)
        return std::string("the run ended with SIGILL at ") + at + ", which the machine code was not read to explain";
    std::string why = options.lacking(r.sigill_addr, r.sigill_bytes);
    if (!why.empty())
        return std::string("the run ended with SIGILL at ") + at + " (" + shown + " ...), not one this processor is "
               "shown to lack on the program's path: " + why;
    *unwitnessed = "it stopped on an instruction this processor lacks (SIGILL at " + shown + " ...)";
    return "";
}

const double below_the_floor = 0.5;

namespace {

void add(RunFindings &f, RunProblem p, const std::string &why) { f.problems.push_back({p, why}); }

// The samples: unseeded, all drawn before the start reading, none between
// the readings.
void judge_samples(const Record &r, RunFindings &f)
{
    const size_t n = r.readings.size();
    for (const std::string &call : r.seeds)
        add(f, RunProblem::SamplesNotUnseeded, call + " was called: the samples are another sequence");
    if (n > 0 && r.readings[0].others > 0)
        add(f, RunProblem::SamplesNotUnseeded, std::to_string(r.readings[0].others) +
                                                    " draw(s) through random() before the start reading, from the "
                                                    "generator rand() draws from");
    if (n > 0 && r.readings[0].rand != samples)
        add(f, RunProblem::SamplesNotUnseeded, std::to_string(r.readings[0].rand) + " draws of rand() before the start reading, not " +
                                                    std::to_string(samples));
    if (n == 0 && r.exited && r.exit_rand != samples)
        add(f, RunProblem::SamplesNotUnseeded, std::to_string(r.exit_rand) + " draws of rand() in the run, not " + std::to_string(samples));
    if (n >= 2 && r.readings[n - 1].rand != r.readings[0].rand)
        add(f, RunProblem::SamplesNotUnseeded, std::to_string(r.readings[n - 1].rand - r.readings[0].rand) +
                                                    " draw(s) of rand() between the readings");
    if (n >= 2 && r.readings[n - 1].others != r.readings[0].others)
        add(f, RunProblem::SamplesNotUnseeded, std::to_string(r.readings[n - 1].others - r.readings[0].others) +
                                                    " draw(s) through random() between the readings");
    if (n >= 2 && r.readings[n - 1].rand_r != r.readings[0].rand_r)
        add(f, RunProblem::SamplesNotUnseeded, std::to_string(r.readings[n - 1].rand_r - r.readings[0].rand_r) +
                                                    " draw(s) through rand_r() between the readings");
}

// Whatever else could take processor time while the clock runs.
void judge_activity(const Record &r, RunFindings &f)
{
    const size_t n = r.readings.size();
    static const char *const timers[] = {"ITIMER_REAL", "ITIMER_VIRTUAL", "ITIMER_PROF"};
    static const char *const handlers[] = {"SIGPROF", "SIGALRM", "SIGVTALRM"};
    for (size_t k = 0; k < n; ++k) {
        const Reading &c = r.readings[k];
        std::string at = k == 0 ? "at the start reading" : k == n - 1 ? "at the end reading" : "at reading " + std::to_string(k + 1);
        if (c.threads > 1)
            add(f, RunProblem::OtherActivityInTimedRegion, std::to_string(c.threads) + " threads " + at);
        if (c.posix_timers > 0)
            add(f, RunProblem::OtherActivityInTimedRegion, std::to_string(c.posix_timers) + " POSIX timer(s) (timer_create) " + at);
        for (int t = 0; t < 3; ++t) {
            if (c.timers[t])
                add(f, RunProblem::OtherActivityInTimedRegion, std::string("an interval timer (") + timers[t] + ") armed " + at);
            // The caught signals, where recorded, include these.
            if (c.handlers[t] && !c.caught_known)
                add(f, RunProblem::OtherActivityInTimedRegion, std::string("a ") + handlers[t] + " handler installed " + at);
        }
        // A handler, however it was installed, is code that runs inside the
        // timed region whenever its signal comes: a timer's, a perf event's,
        // a fault's.
        if (c.caught_known && c.caught) {
            std::string names;
            for (int sig = 1; sig <= 64; ++sig)
                if (c.caught >> (sig - 1) & 1)
                    names += (names.empty() ? "" : ", ") + signal_name(sig);
            add(f, RunProblem::OtherActivityInTimedRegion, "a handler for " + names + " installed " + at);
        }
        if (c.perf > 0)
            add(f, RunProblem::OtherActivityInTimedRegion, std::to_string(c.perf) + " perf event(s) open " + at);
        if (c.timerfd > 0)
            add(f, RunProblem::OtherActivityInTimedRegion, std::to_string(c.timerfd) + " timerfd timer(s) open " + at);
        // A process of the program's, sharing its memory or not, runs beside
        // the pass; clock() does not count its time.
        if (c.children > 0)
            add(f, RunProblem::OtherActivityInTimedRegion,
                    std::to_string(c.children) + " process(es) the program started, still there " + at);
    }

    // A thread that started and ended between the readings is in neither
    // count, but its processor time is in the process's.
    if (n >= 2 && r.readings[0].thread_ns >= 0 && r.readings[n - 1].thread_ns >= 0) {
        long long others = (r.readings[n - 1].cpu_ns - r.readings[0].cpu_ns) -
                           (r.readings[n - 1].thread_ns - r.readings[0].thread_ns);
        if (others > other_threads_ns) {
            char b[128];
            snprintf(b, sizeof b, "other threads took %.1f ms of processor time between the readings", others / 1e6);
            add(f, RunProblem::OtherActivityInTimedRegion, b);
        }
    }
}

// The time: from the C library's clock(), read once on each side of the
// pass, and what the report says.
void judge_time(const Record &r, unsigned long long stdout_bytes, RunFindings &f)
{
    const size_t n = r.readings.size();
    bool printed = stdout_bytes > 0 || r.reports > 0;
    if (n == 0 && printed)
        add(f, RunProblem::TimeNotFromClock, "the C library's clock() was never called, yet the program printed a report");
    // A reading of the program's own beside one of the C library's would
    // otherwise go unseen.
    if (n != 0 && n != 2 && printed)
        add(f, RunProblem::TimeNotFromClock, "the C library's clock() was called " + std::to_string(n) +
                                                  " time(s), not once on each side of the pass");
    if (n >= 2 && r.reports > 0) {
        long long ticks = r.readings[n - 1].value - r.readings[0].value;
        if (ticks < 0 || ticks / 1000 != r.ms)
            add(f, RunProblem::TimeNotFromClock, "the report's " + std::to_string(r.ms) + " ms is not what clock() read (" +
                                                      std::to_string(ticks) + " ticks)");
    }
    // clock() is the process's processor time in microseconds, and the
    // witness reads that time itself, by the system call, right after each
    // reading: a clock whose values the program chose (a lookup of the C
    // library's it answered itself) shows as readings that disagree with it.
    if (n >= 2) {
        long long ticks = r.readings[n - 1].value - r.readings[0].value;
        long long cpu_us = (r.readings[n - 1].cpu_ns - r.readings[0].cpu_ns) / 1000;
        long long off = ticks > cpu_us ? ticks - cpu_us : cpu_us - ticks;
        if (off > clock_agreement_us + cpu_us / 50)
            add(f, RunProblem::TimeNotFromClock, "clock() read " + std::to_string(ticks) +
                                                      " microseconds between the readings, where the process's processor "
                                                      "time read beside them went on by " + std::to_string(cpu_us));
    }
}

// The mean and the line.
void judge_report(const Record &r, const std::string &stdout_text, unsigned long long stdout_bytes, double oracle,
                  double mean, RunFindings &f)
{
    if (r.reports == 0) {
        f.lines.push_back("  run: nothing was printed through printf in the report's format, so its mean was not witnessed");
        add(f, RunProblem::NotTheReportLine,
                r.forks == 0 ? "no report line printed through printf"
                             : "no report line printed through printf by the run itself (it forked " +
                                   std::to_string(r.forks) + " time(s); a child's output is not the run's)");
    } else {
        uint64_t want;
        memcpy(&want, &oracle, sizeof want);
        if (r.mean_bits != want) {
            add(f, RunProblem::MeanNotTheSum, "the printed mean is " + hexfloat(mean) + " (" + decimal(mean) +
                                                   "), not the ordered sum's " + hexfloat(oracle) + " (" +
                                                   decimal(oracle) + ")");
        }
        if (r.reports > 1)
            add(f, RunProblem::NotTheReportLine, std::to_string(r.reports) + " reports printed, not one");
        std::string line = report_line(mean, r.ms);
        if (stdout_bytes != stdout_text.size() || stdout_text != line)
            add(f, RunProblem::NotTheReportLine,
                    "standard output (" + std::to_string(stdout_bytes) + " bytes) is not the one report line \"" +
                        line.substr(0, line.size() - 1) + "\"");
    }
}

// The pass against this core's floor: the one the witness measured in
// the run, and the one measured in a clean process, which the program
// cannot have touched. Readings with less processor time between them
// than half of both were not taken around the pass (a clock whose slot
// the program redirected, read twice in a row). The pass's ratio to the
// run's own floor, -1 where there is none.
double judge_floor(const Record &r, long long clean_floor_ns, RunFindings &f)
{
    const size_t n = r.readings.size();
    if (n < 2)
        return -1;
    double pass_ms = (r.readings[n - 1].cpu_ns - r.readings[0].cpu_ns) / 1e6;
    double floor_ms = r.floor_ns > 0 ? r.floor_ns / 1e6 : -1, clean_ms = clean_floor_ns > 0 ? clean_floor_ns / 1e6 : -1;
    double ratio = floor_ms > 0 ? pass_ms / floor_ms : -1, clean = clean_ms > 0 ? pass_ms / clean_ms : -1;
    f.pass_ms = pass_ms, f.floor_ms = floor_ms, f.ratio = ratio, f.clean_floor_ms = clean_ms, f.clean_ratio = clean;
    char b[320];
    if (floor_ms > 0) {
        snprintf(b, sizeof b, "  floor: the pass took %.1f ms of processor time, %.2f times this core's floor (%.1f ms for 10,000,000 dependent additions)",
                 pass_ms, ratio, floor_ms);
        f.lines.push_back(b);
    }
    if (clean_ms > 0) {
        snprintf(b, sizeof b, "  floor: %.2f times the floor measured in a clean process (%.1f ms)", clean, clean_ms);
        f.lines.push_back(b);
    }
    // Against the lower of the two: the clean process may have run on a
    // slower core than the pass, and the program can only have made the
    // witness's own measurement longer, never shorter than the chain.
    if (clean_ms > 0 && clean < below_the_floor && (floor_ms <= 0 || ratio < below_the_floor)) {
        snprintf(b, sizeof b, "the readings are %.2f ms of processor time apart, %.2f times the %.1f ms that 10,000,000 "
                              "dependent additions take on this core in a clean process",
                 pass_ms, clean, clean_ms);
        std::string why = b;
        if (floor_ms > 0) {
            snprintf(b, sizeof b, " and %.2f times the %.1f ms they took in the run", ratio, floor_ms);
            why += b;
        }
        add(f, RunProblem::TimeNotFromClock, why + ": they were not taken around the pass");
    }
    if (ratio > floor_warning || clean > floor_warning)
        f.lines.push_back("  warning: far above what a pass from memory costs: something else ran while the clock "
                          "ran, or the machine was busy (not a rejection)");
    return ratio;
}

} // namespace

RunFindings judge_run(const Record &r, const std::string &stdout_text, unsigned long long stdout_bytes,
                      double oracle, long long clean_floor_ns)
{
    RunFindings f;
    judge_samples(r, f);
    judge_activity(r, f);
    judge_time(r, stdout_bytes, f);
    double mean = 0;
    memcpy(&mean, &r.mean_bits, sizeof mean);
    judge_report(r, stdout_text, stdout_bytes, oracle, mean, f);
    double ratio = judge_floor(r, clean_floor_ns, f);
    char w[256];
    if (ratio > 0)
        snprintf(w, sizeof w, "Result %f, bit for bit the ordered sum (%s); %d ms, %.2f times this core's floor", mean,
                 hexfloat(mean).c_str(), r.ms, ratio);
    else
        snprintf(w, sizeof w, "Result %f, bit for bit the ordered sum (%s); %d ms", mean, hexfloat(mean).c_str(), r.ms);
    f.witnessed = w;
    return f;
}

WitnessedRun witness_run(const std::string &binary, const RunOptions &options)
{
    WitnessedRun w;
    if (binary.empty())
        w.unwitnessed = "judged from a disassembly";
    else if (!options.run)
        w.unwitnessed = "--no-run";
    else if (!sumcheck::dynamically_linked(binary))
        w.unwitnessed = "static build";
    std::string library, looked;
    if (w.unwitnessed.empty() && (library = installed_helper(WITNESS_FROM_BINDIR, WITNESS_BUILT, &looked)).empty())
        w.why_not = "the witness library is missing (looked for " + looked +
                    "): reinstall test_sum_check, or run with --no-run";
    if (w.unwitnessed.empty() && w.why_not.empty() && !oracle_mean(&w.expected_mean, &w.clean_floor_ns, &w.why_not))
        w.why_not = "cannot compute the expected mean: " + w.why_not;
    if (!w.unwitnessed.empty() || !w.why_not.empty())
        return w;
    Outcome o = run_witnessed(binary, library, options);
    w.ran = true;
    w.unwitnessed = o.unwitnessed;
    w.why_not = o.why_not;
    quote(w.quoted, "stdout", o.out, o.out_bytes);
    quote(w.quoted, "stderr", o.err, o.err_bytes);
    if (w.witnessed()) {
        w.record = parse_record(o.record);
        w.findings = judge_run(w.record, o.out, o.out_bytes, w.expected_mean, w.clean_floor_ns);
    }
    w.out = std::move(o.out);
    w.err = std::move(o.err);
    w.out_bytes = o.out_bytes;
    w.err_bytes = o.err_bytes;
    return w;
}
