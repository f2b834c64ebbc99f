#include "timed_region.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

// Far beyond what objdump needs for a binary of this size, even on a loaded
// machine; short enough that a hung one fails its test rather than the run.
const int limit_seconds = 30;

long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// A descriptor owned here, closed when dropped.
class Fd {
public:
    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Above 0, 1 and 2 and close-on-exec: in one of those slots, the caller
// having closed it, a dup2 onto it would do nothing and the child would keep
// the wrong end.
int above_standard(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int err = errno;
    close(fd);
    errno = err;
    return high;
}

bool make_pipe(Fd &read_end, Fd &write_end)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0)
        return false;
    read_end.reset(above_standard(p[0]));
    write_end.reset(above_standard(p[1]));
    return read_end && write_end;
}

// objdump is waited for here: with SIGCHLD ignored, as the caller's parent
// may leave it, the kernel would reap it first and its status would be lost.
class DefaultChildSignal {
public:
    DefaultChildSignal()
    {
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        saved_ = sigaction(SIGCHLD, &dfl, &old_) == 0;
    }
    ~DefaultChildSignal()
    {
        if (saved_)
            sigaction(SIGCHLD, &old_, nullptr);
    }
    DefaultChildSignal(const DefaultChildSignal &) = delete;
    DefaultChildSignal &operator=(const DefaultChildSignal &) = delete;

private:
    struct sigaction old_;
    bool saved_;
};

// Waits for pid until the deadline: 1 when it ended, 0 at the deadline, -1
// with errno when waitpid failed.
int reap(pid_t pid, long long deadline, int *status)
{
    for (;;) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return 1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (now_ms() >= deadline)
            return 0;
        poll(nullptr, 0, 10);
    }
}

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
    pid_t pid;
    int rc = posix_spawn(&pid, objdump.c_str(), &acts, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acts);
    posix_spawnattr_destroy(&attr);
    out_w.reset();
    err_w.reset();
    if (rc != 0)
        return failed("cannot run " + objdump + ": " + strerror(rc));

    // Both pipes at once, so that neither can fill while the other is read.
    long long deadline = now_ms() + limit_seconds * 1000LL;
    std::string out, err;
    Fd *fds[2] = {&out_r, &err_r};
    std::string *text[2] = {&out, &err};
    std::string trouble;
    while (out_r || err_r) {
        struct pollfd p[2];
        int n = 0, which[2];
        for (int i = 0; i < 2; ++i)
            if (*fds[i]) {
                p[n] = {fds[i]->get(), POLLIN, 0};
                which[n++] = i;
            }
        long long left = deadline - now_ms();
        int ready = left > 0 ? poll(p, (nfds_t)n, (int)left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            trouble = std::string("poll failed while reading from ") + objdump + ": " + strerror(errno);
            break;
        }
        if (ready == 0) {
            trouble = objdump + " did not finish on " + binary + " within " + std::to_string(limit_seconds) + " s";
            break;
        }
        for (int k = 0; k < n; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
                continue;
            char buf[65536];
            ssize_t got = read(p[k].fd, buf, sizeof buf);
            if (got > 0)
                text[which[k]]->append(buf, (size_t)got);
            else if (got == 0 || errno != EINTR)
                fds[which[k]]->reset();
        }
    }
    int status = 0;
    int reaped = trouble.empty() ? reap(pid, deadline, &status) : 0;
    if (reaped == 0 && trouble.empty())
        trouble = objdump + " did not exit on " + binary + " within " + std::to_string(limit_seconds) + " s";
    if (reaped < 0)
        return failed("waitpid failed for " + objdump + ": " + strerror(errno) + ", so its exit status is unknown");
    if (reaped == 0) {
        if (kill(-pid, SIGKILL) != 0)
            kill(pid, SIGKILL);
        reap(pid, now_ms() + 10000, &status);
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
