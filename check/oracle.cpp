// The expected mean, from test_sum_oracle (oracle_main.cpp): a program of
// its own, run once, with nothing of this process's generator or preloads.
#include "witness.h"

#include "child.h"
#include "witness_paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the helper as a child process, collects its standard output through a pipe until the end
// of the stream, and turns the one line of hex digits back into the double with those bits. Every
// failure returns false with a reason in `*why`; `*mean` is written only on success.
extern char **environ;

bool oracle_mean(double *mean, std::string *why)
{
    std::string path = installed_helper(ORACLE_FROM_BINDIR, ORACLE_BUILT);
    if (path.empty()) {
        *why = "test_sum_oracle is missing: reinstall test_sum_check, or run with --no-run";
        return false;
    }
    Fd r, w;
    if (!make_pipe(r, w)) {
        *why = std::string("pipe: ") + strerror(errno);
        return false;
    }
    // The environment without a preload: whatever the user has preloaded
    // into the build's run has no business in the expected mean.
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "LD_PRELOAD=", 11) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);
    std::vector<char *> argv{&path[0], nullptr};
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acts, w.get(), 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Group 0 makes the child lead a group numbered by its own pid, which is what kill_group(pid)
    // signals below.
    posix_spawnattr_setpgroup(&attr, 0);
    // With SIGCHLD ignored the kernel would discard the exit status and waitpid would fail, so
    // this has to outlive both reap calls.
    DefaultChildSignal child_signal;
    pid_t pid;
    int rc = posix_spawn(&pid, path.c_str(), &acts, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acts);
    posix_spawnattr_destroy(&attr);
    // While this process holds a write end the pipe never reports its end, and drain would wait
    // out the whole deadline.
    w.reset();
    if (rc != 0) {
        *why = "cannot run " + path + ": " + strerror(rc);
        return false;
    }
    std::string text;
    int err = 0, status = 0;
    // One limit of 60 s covers both reading and reaping.
    long long deadline = now_ms() + 60000;
    Drained d = drain({{&r, &text}}, deadline, &err);
    if (d != Drained::AllClosed || reap(pid, deadline, &status, &err) != Reaped::Exited) {
        kill_group(pid);
        reap(pid, now_ms() + 10000, &status, &err);
        *why = "the computation of the expected mean did not finish";
        return false;
    }
    unsigned long long bits = 0;
    char end = 0;
    if (WIFSIGNALED(status)) {
        // Its 80 MB are the first thing a limit on memory stops.
        *why = path + " ended with signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               "); it needs about 90 MB of address space";
        return false;
    }
    // Sixteen digits and a newline make 17 bytes; the size test turns away shorter numbers and
    // anything after the newline, which sscanf alone would accept.
    if (WEXITSTATUS(status) != 0 || sscanf(text.c_str(), "%16llx%c", &bits, &end) != 2 || end != '\n' ||
        text.size() != 17) {
        *why = path + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        return false;
    }
    // The bits are copied, not converted: 3fe0000000000000 becomes 0.5.
    uint64_t b = bits;
    memcpy(mean, &b, sizeof *mean);
    return true;
}
