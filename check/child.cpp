/*
 * Runs one external command under a time limit and returns its output, error text and exit status
 * or signal. run_command makes two pipes, spawns the child in its own process group, closes its
 * own write ends, drains the pipes until both close, then reaps the child; whatever goes wrong
 * after the spawn ends in killing that group. Beside this, a small table of live groups is shared
 * between the spawning code and a signal handler, which kills those groups when a termination
 * signal ends this process. The handler acts only once end_children_with_this_process has
 * installed it.
 */
#include "child.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

// Monotonic, so setting the wall clock cannot move a deadline. Fractions are cut off: 2 s and
// 5,999,999 ns give 2005.
long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void Fd::reset(int fd)
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

// If this process was started with standard output closed, a new pipe may get descriptor 1, which
// the child's redirections would then overwrite. Such a descriptor is copied to the lowest free
// number from 3 up and the original closed. errno is kept across close, so a failed copy still
// reports its own reason; a negative fd passes through.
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

struct DefaultChildSignal::Saved {
    struct sigaction old;
};

// Were SIGCHLD ignored, the kernel would discard exited children and waitpid would fail, losing
// the exit status. The default therefore has to hold from before the spawn until after the reap. A
// null saved_ means nothing was changed and nothing is to be restored.
DefaultChildSignal::DefaultChildSignal() : saved_(new Saved)
{
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    if (sigaction(SIGCHLD, &dfl, &saved_->old) != 0) {
        delete saved_;
        saved_ = nullptr;
    }
}

DefaultChildSignal::~DefaultChildSignal()
{
    if (saved_)
        sigaction(SIGCHLD, &saved_->old, nullptr);
    delete saved_;
}

// Reads the streams together, since a child blocked on one full pipe would never finish the other.
// A stream ends only when every copy of its write end is closed, so a grandchild that keeps one
// open holds this until the deadline.
Drained drain(std::vector<Stream> streams, long long deadline, int *err)
{
    for (;;) {
        std::vector<struct pollfd> p;
        std::vector<Stream *> open_streams;
        for (auto &s : streams)
            if (*s.fd) {
                p.push_back({s.fd->get(), POLLIN, 0});
                open_streams.push_back(&s);
            }
        if (p.empty())
            return Drained::AllClosed;
        long long left = deadline - now_ms();
        if (left <= 0)
            return Drained::TimedOut;
        int n = poll(p.data(), p.size(), (int)left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            return Drained::PollFailed;
        }
        // POLLHUP can arrive with data still in the pipe, so a hang-up leads to a read too, and
        // the stream is closed only when read returns 0 or a real error.
        for (size_t i = 0; i < p.size(); ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
                continue;
            char buf[65536];
            ssize_t got = read(p[i].fd, buf, sizeof buf);
            if (got > 0)
                open_streams[i]->text->append(buf, (size_t)got);
            else if (got == 0 || errno != EINTR)
                open_streams[i]->fd->reset();
        }
    }
}

// waitpid comes before the deadline check, so a child that has already exited counts as exited
// even when the deadline has passed. Between tries the empty poll sleeps 10 ms.
Reaped reap(pid_t pid, long long deadline, int *status, int *err)
{
    for (;;) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid)
            return Reaped::Exited;
        if (done < 0 && errno != EINTR) {
            *err = errno;
            return Reaped::Failed;
        }
        if (now_ms() >= deadline)
            return Reaped::TimedOut;
        poll(nullptr, 0, 10);
    }
}

// A negative pid names the whole group, which works because the child leads a group numbered by
// its own pid. If the group cannot be signalled, the child alone is.
void kill_group(pid_t pid)
{
    if (kill(-pid, SIGKILL) != 0)
        kill(pid, SIGKILL);
}

namespace {

// The groups on record, read by a signal handler: plain slots of a type it
// may read at any moment. A tool runs one or two children at a time.
volatile sig_atomic_t groups[8];
const int termination[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Free slots hold 0 and must be skipped: kill with 0 would hit this process's own group. Only kill
// and raise are called, both permitted in a signal handler.
extern "C" void end_children(int sig)
{
    for (auto &g : groups)
        if (g > 0)
            kill(-(pid_t)g, SIGKILL);
    // The disposition is the default again (SA_RESETHAND): the signal, held
    // until this returns, then ends the process as it would have.
    raise(sig);
}

sigset_t termination_set()
{
    sigset_t s;
    sigemptyset(&s);
    for (int sig : termination)
        sigaddset(&s, sig);
    return s;
}

} // namespace

int ChildGroup::spawn(pid_t *pid, const char *path, const posix_spawn_file_actions_t *acts,
                      const posix_spawnattr_t *attr, char *const argv[], char *const envp[])
{
    // The child's own mask is set by the attributes, not inherited from here.
    sigset_t held = termination_set(), old;
    // A termination signal arriving between the spawn and the record would leave the child running
    // unseen. Held back here, it is delivered when the old mask returns, with the group already in
    // the table.
    sigprocmask(SIG_BLOCK, &held, &old);
    int rc = posix_spawn(pid, path, acts, attr, argv, envp);
    // With all eight slots taken the child still runs, but slot_ stays negative and the handler
    // does not know of it.
    if (rc == 0)
        for (int i = 0; i < (int)(sizeof groups / sizeof groups[0]) && slot_ < 0; ++i)
            if (groups[i] == 0) {
                groups[i] = (sig_atomic_t)*pid;
                slot_ = i;
            }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return rc;
}

// Frees the slot without touching the child, so the object must live until the child is reaped.
ChildGroup::~ChildGroup()
{
    if (slot_ >= 0)
        groups[slot_] = 0;
}

void end_children_with_this_process()
{
    for (int sig : termination) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue; // ignored by whoever started us: left so
        struct sigaction a = {};
        a.sa_handler = end_children;
        a.sa_flags = SA_RESETHAND;
        sigemptyset(&a.sa_mask);
        sigaction(sig, &a, nullptr);
    }
}

namespace {

// For messages only: arguments are not quoted, so "cp" and "a b" show as cp a b.
std::string joined(const std::vector<std::string> &argv)
{
    std::string s;
    for (auto &a : argv)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

// Ours, with each of the command's settings in place of a setting of the
// same name.
std::vector<std::string> environment_for(const std::vector<std::string> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        for (auto &x : extra) {
            // The comparison includes the equals sign: PATH=/x replaces PATH=/bin but not
            // PATHEXT=1. An entry without one replaces nothing and is just appended.
            size_t name = x.find('=');
            replaced = replaced || (name != std::string::npos && v.compare(0, name + 1, x, 0, name + 1) == 0);
        }
        if (!replaced)
            env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the given strings, which must outlive them unchanged. The closing null
// ends the list for exec.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (auto &s : strings)
        p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

} // namespace

Finished run_command(const Command &c)
{
    Finished f;
    if (c.argv.empty()) {
        f.error = "no command to run";
        return f;
    }
    const std::string shown = joined(c.argv);
    Fd out_r, out_w, err_r, err_w;
    if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w)) {
        f.error = std::string("cannot make a pipe for ") + shown + ": " + strerror(errno);
        return f;
    }
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    // File actions run in the order added. Input and output are opened before the change of
    // directory, so their relative paths start from this process's directory, while a relative
    // argv[0] is looked up from c.dir.
    posix_spawn_file_actions_addopen(&acts, 0, c.input.empty() ? "/dev/null" : c.input.c_str(), O_RDONLY, 0);
    if (c.output.empty())
        posix_spawn_file_actions_adddup2(&acts, out_w.get(), 1);
    else
        posix_spawn_file_actions_addopen(&acts, 1, c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acts, err_w.get(), 2);
    if (!c.dir.empty())
        posix_spawn_file_actions_addchdir_np(&acts, c.dir.c_str());
    // Only its three streams, whatever this process inherited.
    posix_spawn_file_actions_addclosefrom_np(&acts, 3);
    // A group of its own, so that a time limit ends whatever it started too,
    // and nothing else.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // And every signal at its default, none blocked, however the caller was
    // started: a CI service may leave SIGPIPE ignored, a shell some signals
    // blocked, and the command would inherit both across exec.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<std::string> args = c.argv, env = environment_for(c.env);
    std::vector<char *> argv = pointers(args), envp = pointers(env);

    DefaultChildSignal child_signal;
    ChildGroup group;
    pid_t pid;
    int rc = group.spawn(&pid, c.argv[0].c_str(), &acts, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acts);
    posix_spawnattr_destroy(&attr);
    // While this process held a write end, drain would never see end of file. With output sent to
    // a file, this also closes that pipe's last writer, so f.out stays empty.
    out_w.reset();
    err_w.reset();
    if (rc != 0) {
        // The same answer whether the fork, a file action or the exec failed.
        f.error = "cannot start " + shown + ": " + strerror(rc);
        if (rc == EAGAIN)
            f.error += " (a limit on this user's processes, ulimit -u, refuses another one)";
        else if (!c.dir.empty() || !c.input.empty() || !c.output.empty())
            f.error += " (in " + (c.dir.empty() ? std::string("this directory") : c.dir) + ", standard input " +
                       (c.input.empty() ? std::string("/dev/null") : c.input) + ", standard output " +
                       (c.output.empty() ? std::string("a pipe") : c.output) + ")";
        return f;
    }

    // One deadline covers both reading and exit: with 5000 ms, streams that close after 4800 leave
    // 200 for the child to end.
    long long deadline = now_ms() + c.timeout_ms;
    int e = 0, st = 0;
    Drained drained = drain({{&out_r, &f.out}, {&err_r, &f.err}}, deadline, &e);
    Reaped reaped = Reaped::TimedOut;
    if (drained == Drained::PollFailed)
        f.error = "poll failed while reading from " + shown + ": " + strerror(e);
    else if (drained == Drained::TimedOut || (reaped = reap(pid, deadline, &st, &e)) == Reaped::TimedOut)
        f.error = shown + " did not finish within " + std::to_string(c.timeout_ms) + " ms";
    else if (reaped == Reaped::Failed)
        f.error = "waitpid failed for " + shown + ": " + strerror(e) + ", so its exit status is unknown";
    if (reaped != Reaped::Exited) {
        kill_group(pid);
        // A killed child still has to be collected, and the first deadline may be spent, so this
        // wait gets 10 seconds of its own.
        if (reap(pid, now_ms() + 10000, &st, &e) != Reaped::Exited)
            f.error += "; it could not be reaped after its process group was killed";
        else
            f.error += "; its process group was killed";
        return f;
    }
    if (WIFEXITED(st))
        f.status = WEXITSTATUS(st);
    else
        f.signal = WTERMSIG(st);
    return f;
}
