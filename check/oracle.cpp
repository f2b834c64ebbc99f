// The mean a faithful build prints, computed by the program's own functions
// and under the program's own guards, in a child: the samples must be the
// first ten million of a generator nobody seeded, and this process may have
// drawn from its own long before (the tests run the tool in-process).
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include "witness.h"

#include "child.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

bool oracle_mean(double *mean, std::string *why)
{
    Fd r, w;
    if (!make_pipe(r, w)) {
        *why = std::string("pipe: ") + strerror(errno);
        return false;
    }
    DefaultChildSignal child_signal;
    pid_t pid = fork();
    if (pid < 0) {
        *why = std::string("fork: ") + strerror(errno);
        return false;
    }
    if (pid == 0) {
        // The C standard: a generator seeded with 1 gives the sequence of
        // one never seeded, whatever this process drew before.
        srand(1);
        double m = sum2(10000000, random_array_10million()) / 10000000.0;
        ssize_t k = write(w.get(), &m, sizeof m);
        _exit(k == (ssize_t)sizeof m ? 0 : 1);
    }
    w.reset();
    double m = 0;
    size_t got = 0;
    while (got < sizeof m) {
        ssize_t k = read(r.get(), (char *)&m + got, sizeof m - got);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        got += (size_t)k;
    }
    int status = 0, err = 0;
    if (reap(pid, now_ms() + 60000, &status, &err) != Reaped::Exited) {
        kill(pid, SIGKILL);
        reap(pid, now_ms() + 10000, &status, &err);
        *why = "the computation of the expected mean did not finish";
        return false;
    }
    if (got != sizeof m || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "the computation of the expected mean failed";
        return false;
    }
    *mean = m;
    return true;
}
