#include "timed_region.h"

#include "child.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Far beyond what objdump needs for a binary of this size, even on a loaded
// machine; short enough that a hung one fails its test rather than the run.
const int limit_seconds = 30;

} // namespace

std::string disassemble(const std::string &objdump, const std::string &binary, std::string *error)
{
    auto failed = [&](const std::string &why) {
        if (error)
            *error = why;
        return std::string();
    };
    Fd out_r, out_w, err_r, err_w;
    if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w))
        return failed(std::string("pipe: ") + strerror(errno));

    // Standard input from /dev/null and both outputs into pipes: nothing of
    // the caller's descriptors reaches objdump. It leads a process group of
    // its own, so that a time limit ends whatever it started too.
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acts, out_w.get(), 1);
    posix_spawn_file_actions_adddup2(&acts, err_w.get(), 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<std::string> args{objdump, "-d", "--no-show-raw-insn", "-w", binary};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    DefaultChildSignal child_signal;
    ChildGroup group;
    pid_t pid;
    int rc = group.spawn(&pid, objdump.c_str(), &acts, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acts);
    posix_spawnattr_destroy(&attr);
    out_w.reset();
    err_w.reset();
    if (rc != 0)
        return failed("cannot run " + objdump + ": " + strerror(rc));

    // Both pipes at once, so that neither can fill while the other is read.
    long long deadline = now_ms() + limit_seconds * 1000LL;
    std::string out, err, trouble;
    int e = 0;
    switch (drain({{&out_r, &out}, {&err_r, &err}}, deadline, &e)) {
    case Drained::AllClosed: break;
    case Drained::PollFailed:
        trouble = std::string("poll failed while reading from ") + objdump + ": " + strerror(e);
        break;
    case Drained::TimedOut:
        trouble = objdump + " did not finish on " + binary + " within " + std::to_string(limit_seconds) + " s";
        break;
    }
    int status = 0;
    if (trouble.empty())
        switch (reap(pid, deadline, &status, &e)) {
        case Reaped::Exited: break;
        case Reaped::Failed:
            return failed("waitpid failed for " + objdump + ": " + strerror(e) + ", so its exit status is unknown");
        case Reaped::TimedOut:
            trouble = objdump + " did not exit on " + binary + " within " + std::to_string(limit_seconds) + " s";
            break;
        }
    if (!trouble.empty()) {
        kill_group(pid);
        reap(pid, now_ms() + 10000, &status, &e);
        return failed(trouble + "; its process group was killed");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string why = objdump + " failed on " + binary;
        why += WIFEXITED(status) ? " with exit status " + std::to_string(WEXITSTATUS(status))
                                 : " with signal " + std::to_string(WTERMSIG(status));
        if (!err.empty())
            why += ": " + err.substr(0, 2000);
        return failed(why);
    }
    return out;
}
