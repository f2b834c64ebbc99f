// The expected mean, from test_sum_oracle (oracle_main.cpp): a program of
// its own, run once, with nothing of this process's generator or preloads.
#include "witness.h"

#include "child.h"
#include "witness_paths.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

bool oracle_mean(double *mean, long long *floor_ns, std::string *why)
{
    std::string looked, path = installed_helper(ORACLE_FROM_BINDIR, ORACLE_BUILT, &looked);
    if (path.empty()) {
        *why = "test_sum_oracle is missing (looked for " + looked + "): reinstall test_sum_check, or run with --no-run";
        return false;
    }
    // Without a preload: whatever the user has preloaded into the build's
    // run has no business in the expected mean.
    Command c;
    c.argv = {path};
    c.env = {"LD_PRELOAD="};
    c.timeout_ms = 60000;
    Finished f = run_command(c);
    if (!f.error.empty()) {
        *why = "the expected mean could not be computed: " + f.error;
        return false;
    }
    if (f.signal) {
        // Its 80 MB are the first thing a limit on memory stops.
        *why = path + " ended with signal " + std::to_string(f.signal) + " (" + strsignal(f.signal) +
               "); it needs about 90 MB of address space";
        return false;
    }
    const std::string &text = f.out;
    unsigned long long bits = 0;
    long long floor = 0;
    char end = 0;
    int used = 0;
    if (f.status != 0 || text.size() > 64 || sscanf(text.c_str(), "%16llx %lld%c%n", &bits, &floor, &end, &used) != 3 ||
        end != '\n' || (size_t)used != text.size() || floor <= 0) {
        *why = path + " failed (exit status " + std::to_string(f.status) + ")";
        return false;
    }
    uint64_t b = bits;
    memcpy(mean, &b, sizeof *mean);
    *floor_ns = floor;
    return true;
}
