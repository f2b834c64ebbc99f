// The run witness's half of the verdict: test_sum_check runs the build once
// with the witness library preloaded, and compares what it saw with what a
// faithful build does: the unseeded samples, one pass with nothing else
// running while the clock runs, the C library's clock, and the report line
// carrying, bit for bit, the strictly ordered sum's mean.
#pragma once

#include "kinds.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The kinds a run can show are kinds of the one list in kinds.h (the run
// names them RunProblem): MeanNotTheSum, SamplesNotUnseeded,
// OtherActivityInTimedRegion, TimeNotFromClock and NotTheReportLine.
using RunProblem = sumcheck::Problem;

struct RunOptions {
    bool run = true;       // false: --no-run
    int time_limit_s = 60; // for the one run
    // For a run that stopped on SIGILL at `addr` (the executable's own
    // address) on the instruction whose first bytes are `hex`: "" when the
    // model of the machine code reached that instruction and it needs what
    // this processor lacks, else why it cannot be taken for one. Unset: no
    // such run is judged on its machine code.
    std::function<std::string(unsigned long long addr, const std::string &hex)> lacking;
};

// One reading of clock() as the witness saw it.
struct Reading {
    long long value = 0, cpu_ns = 0;
    long long thread_ns = -1; // the reading thread's own CPU time; -1: not recorded
    int posix_timers = -1;    // timer_create timers that exist; -1: not known
    unsigned long long rand = 0, srand = 0;
    unsigned long long others = 0; // draws through random(), rand()'s generator
    unsigned long long rand_r = 0; // calls of rand_r(), a generator of its own
    int threads = 0;
    int timers[3] = {0, 0, 0};   // ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF armed
    int handlers[3] = {0, 0, 0}; // SIGPROF, SIGALRM, SIGVTALRM handled
    bool caught_known = false;   // SigCgt was read
    unsigned long long caught = 0; // signals with a handler, bit k for signal k + 1, the witness's own left out
    int perf = 0, timerfd = 0;   // descriptors that are perf events, timerfd timers
    int children = 0;            // processes the program started, still there; -1: not known
};

// The witness's record, read back.
struct Record {
    bool loaded = false, exited = false;
    long long floor_ns = -1;
    std::vector<Reading> readings;
    std::vector<std::string> seeds; // each reseeding call, as "srand(2)"
    int reports = 0;
    int forks = 0; // the program's own fork() calls
    unsigned long long mean_bits = 0; // of the first report
    int ms = 0;
    unsigned long long exit_rand = 0, exit_srand = 0, exit_others = 0;
    // Written by something other than the witness: why it shows, or "".
    std::string foreign;
    bool sigill = false; // the witness saw a SIGILL
    int sigill_code = 0;
    std::string sigill_bytes; // the instruction's first bytes in hex; "" if not read
    bool sigill_in_executable = false; // the instruction is in the executable's code, at:
    unsigned long long sigill_addr = 0;
};
Record parse_record(const std::string &text);

// For a run that ended with SIGILL, having written `stdout_bytes`: "" and
// `unwitnessed` set when it stopped on an instruction this processor lacks
// (the machine code alone then judges), else why the run cannot be judged.
std::string sigill_verdict(const Record &r, unsigned long long stdout_bytes, std::string *unwitnessed,
                           const RunOptions &options = {});

// What the run showed against a faithful build: its problems, each with a
// line of explanation, and the lines that describe the run.
struct RunFindings {
    std::vector<std::pair<RunProblem, std::string>> problems;
    std::vector<std::string> lines;
    std::string witnessed; // for the sound verdict: the result and its time
    // The pass against this core's floor, in processor time: -1 where not
    // measured (fewer than two readings, no floor).
    double pass_ms = -1, floor_ms = -1, ratio = -1, clean_floor_ms = -1, clean_ratio = -1;
};
// `clean_floor_ns`: this core's floor measured by test_sum_oracle, in a
// process the build never touched (-1: not measured).
RunFindings judge_run(const Record &r, const std::string &stdout_text, unsigned long long stdout_bytes,
                      double oracle_mean, long long clean_floor_ns = -1);

// A pass with less processor time than this share of the clean floor cannot
// have been the ordered chain: 10,000,000 dependent additions take no less
// than their latency, and a pass is that at best.
extern const double below_the_floor;

// The expected mean, from the program's own functions, and this core's floor
// in that clean process, computed by the helper test_sum_oracle (oracle.cpp).
bool oracle_mean(double *mean, long long *floor_ns, std::string *why);

// A helper of the tool's: `from_bindir` relative to the tool's own directory
// once installed, else `built`, where the build made it; "" if missing, and
// then `looked` says where it was looked for, for the user to check.
std::string installed_helper(const char *from_bindir, const char *built, std::string *looked);

// What became of the one run of a build under the witness: not witnessed
// (`unwitnessed` says why: --no-run, a disassembly, a static build, an
// instruction this processor lacks), not witnessable (`why_not`: a run that
// failed, a helper missing), or witnessed, with what the run showed.
struct WitnessedRun {
    std::string unwitnessed, why_not;
    bool ran = false;  // the build was started
    std::string out, err; // what it wrote, as kept
    unsigned long long out_bytes = 0, err_bytes = 0;
    std::vector<std::string> quoted; // its first lines, quoted as the tool shows them
    double expected_mean = 0;        // the oracle's
    long long clean_floor_ns = -1;   // the oracle's floor; -1: not measured
    Record record;                   // witnessed: the record, read back
    RunFindings findings;            // witnessed: what it showed
    bool witnessed() const { return unwitnessed.empty() && why_not.empty(); }
};

// Runs `binary` under the witness, unless it cannot be or options say not
// ("" is a disassembly, which has nothing to run).
WitnessedRun witness_run(const std::string &binary, const RunOptions &options);
