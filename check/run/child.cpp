#include "child.h"

#include <algorithm>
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

namespace {

// One read from a stream that poll found ready; false at its end.
bool read_some(Stream &s)
{
    char buf[65536];
    ssize_t got = read(s.fd->get(), buf, sizeof buf);
    if (got < 0)
        return errno == EINTR;
    if (got == 0)
        return false;
    if (s.count)
        *s.count += (unsigned long long)got;
    size_t room = s.keep == 0 ? (size_t)got : s.keep - std::min(s.keep, s.text->size());
    s.text->append(buf, std::min((size_t)got, room));
    return true;
}

// The streams still open, as poll takes them.
class PollSet {
public:
    explicit PollSet(std::vector<Stream> &all)
    {
        for (auto &s : all)
            if (*s.fd) {
                fds_.push_back({s.fd->get(), POLLIN, 0});
                streams_.push_back(&s);
            }
    }
    bool empty() const { return fds_.empty(); }
    // Waits up to `ms` (with no stream, just waits) and reads each stream
    // that is ready, closing those at their end; false, with errno, when
    // poll fails.
    bool read_ready(long long ms)
    {
        int n = poll(fds_.data(), fds_.size(), (int)ms);
        if (n < 0)
            return errno == EINTR;
        for (size_t i = 0; i < fds_.size() && n > 0; ++i)
            if ((fds_[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !read_some(*streams_[i]))
                streams_[i]->fd->reset();
        return true;
    }

private:
    std::vector<struct pollfd> fds_;
    std::vector<Stream *> streams_;
};

} // namespace

Drained drain(std::vector<Stream> streams, long long deadline, int *err)
{
    for (;;) {
        PollSet set(streams);
        if (set.empty())
            return Drained::AllClosed;
        long long left = deadline - now_ms();
        if (left <= 0)
            return Drained::TimedOut;
        if (!set.read_ready(left)) {
            *err = errno;
            return Drained::PollFailed;
        }
    }
}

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
    sigprocmask(SIG_BLOCK, &held, &old);
    int rc = posix_spawn(pid, path, acts, attr, argv, envp);
    if (rc == 0)
        for (int i = 0; i < (int)(sizeof groups / sizeof groups[0]) && slot_ < 0; ++i)
            if (groups[i] == 0) {
                groups[i] = (sig_atomic_t)*pid;
                slot_ = i;
            }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return rc;
}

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
            size_t name = x.find('=');
            replaced = replaced || (name != std::string::npos && v.compare(0, name + 1, x, 0, name + 1) == 0);
        }
        if (!replaced)
            env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (auto &s : strings)
        p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

} // namespace

namespace {

// The pipes a run reads and what it hands over, set up before the start.
struct Plumbing {
    Fd out_r, out_w, err_r, err_w;
    std::vector<Fd> captured; // the read ends of the extra pipes, in order
    std::vector<Fd> handed;   // what the command gets as 3, 4, ...
};

// False with errno. What goes to 3 and up is copied above every slot it is
// given to, so that no dup2 in the child overwrites one still to be copied.
bool plumb(const Command &c, Plumbing &p)
{
    if (!make_pipe(p.out_r, p.out_w) || !make_pipe(p.err_r, p.err_w))
        return false;
    const int above = 3 + (int)c.extra.size();
    for (int ours : c.extra) {
        Fd write_end;
        if (ours == Command::capture) {
            Fd read_end;
            if (!make_pipe(read_end, write_end))
                return false;
            p.captured.push_back(std::move(read_end));
            ours = write_end.get();
        }
        Fd high(fcntl(ours, F_DUPFD_CLOEXEC, above));
        if (!high)
            return false;
        p.handed.push_back(std::move(high));
    }
    return true;
}

// Standard input from its file or /dev/null, standard output into its file
// or a pipe, standard error into a pipe, the extra descriptors from 3 on and
// nothing else this process inherited; a group of its own, so that a time
// limit ends whatever it started too, and nothing else; and every signal at
// its default, none blocked, however the caller was started: a CI service
// may leave SIGPIPE ignored, a shell some signals blocked, and the command
// would inherit both across exec.
int spawn_command(const Command &c, const Plumbing &p, ChildGroup &group, pid_t *pid)
{
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_addopen(&acts, 0, c.input.empty() ? "/dev/null" : c.input.c_str(), O_RDONLY, 0);
    if (c.output.empty())
        posix_spawn_file_actions_adddup2(&acts, p.out_w.get(), 1);
    else
        posix_spawn_file_actions_addopen(&acts, 1, c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acts, p.err_w.get(), 2);
    for (size_t k = 0; k < p.handed.size(); ++k)
        posix_spawn_file_actions_adddup2(&acts, p.handed[k].get(), 3 + (int)k);
    if (!c.dir.empty())
        posix_spawn_file_actions_addchdir_np(&acts, c.dir.c_str());
    posix_spawn_file_actions_addclosefrom_np(&acts, 3 + (int)p.handed.size());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<std::string> args = c.argv;
    std::vector<std::string> env = c.whole_env ? c.env : environment_for(c.env);
    std::vector<char *> argv = pointers(args), envp = pointers(env);
    int rc = group.spawn(pid, c.argv[0].c_str(), &acts, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acts);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// The same answer whether the fork, a file action or the exec failed.
std::string start_error(const Command &c, const std::string &shown, int rc)
{
    std::string why = "cannot start " + shown + ": " + strerror(rc);
    if (rc == EAGAIN)
        why += " (a limit on this user's processes, ulimit -u, refuses another one)";
    else if (!c.dir.empty() || !c.input.empty() || !c.output.empty())
        why += " (in " + (c.dir.empty() ? std::string("this directory") : c.dir) + ", standard input " +
               (c.input.empty() ? std::string("/dev/null") : c.input) + ", standard output " +
               (c.output.empty() ? std::string("a pipe") : c.output) + ")";
    return why;
}

enum class Ended { Exited, Lingered, TimedOut, PollFailed, WaitFailed };

// Reads every stream at once while the command runs, and waits for it:
// until it has exited and its streams are closed, the deadline, or, once it
// has exited, `linger_ms` more for what it left behind to close them.
Ended follow(pid_t pid, std::vector<Stream> &streams, long long deadline, long long linger_ms, int *status,
             bool *exited_, int *err)
{
    bool &exited = *exited_;
    exited = false;
    long long until = deadline;
    for (;;) {
        if (!exited) {
            pid_t done = waitpid(pid, status, WNOHANG);
            if (done < 0 && errno != EINTR) {
                *err = errno;
                return Ended::WaitFailed;
            }
            if (done == pid) {
                exited = true;
                if (linger_ms >= 0)
                    until = std::min(deadline, now_ms() + linger_ms);
            }
        }
        PollSet set(streams);
        if (exited && set.empty())
            return Ended::Exited;
        long long now = now_ms();
        if (now >= until)
            return now >= deadline ? Ended::TimedOut : Ended::Lingered;
        // Without a limit after the exit, an open stream's end is what to
        // wait for; with one, the exit itself, looked for every 20 ms.
        long long wait = set.empty() ? 10 : exited || linger_ms < 0 ? until - now : 20;
        if (!set.read_ready(std::min(wait, until - now))) {
            *err = errno;
            return Ended::PollFailed;
        }
    }
}

// How the run ended, into `f`: its status, or why there is none, with its
// process group killed whenever anything of it may be left.
void conclude_run(Finished &f, const Command &c, const std::string &shown, pid_t pid, Ended ended, bool exited, int st,
                  int e)
{
    if (ended == Ended::PollFailed) {
        f.failure = Finished::Failure::Poll;
        f.error = "poll failed while reading from " + shown + ": " + strerror(e);
    } else if (ended == Ended::TimedOut) {
        f.failure = Finished::Failure::TimedOut;
        f.error = shown + " did not finish within " + std::to_string(c.timeout_ms) + " ms";
    } else if (ended == Ended::WaitFailed) {
        f.failure = Finished::Failure::Wait;
        f.error = "waitpid failed for " + shown + ": " + strerror(e) + ", so its exit status is unknown";
    }
    f.errnum = ended == Ended::PollFailed || ended == Ended::WaitFailed ? e : 0;
    f.lingered = ended == Ended::Lingered;
    if (ended != Ended::Exited)
        kill_group(pid);
    if (f.failure != Finished::Failure::None) {
        int reap_err = 0;
        if (!exited && reap(pid, now_ms() + 10000, &st, &reap_err) != Reaped::Exited)
            f.error += "; it could not be reaped after its process group was killed";
        else
            f.error += "; its process group was killed";
        return;
    }
    if (WIFEXITED(st))
        f.status = WEXITSTATUS(st);
    else
        f.signal = WTERMSIG(st);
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
    Plumbing p;
    if (!plumb(c, p)) {
        f.failure = Finished::Failure::Setup;
        f.errnum = errno;
        f.error = std::string("cannot make a pipe for ") + shown + ": " + strerror(errno);
        return f;
    }
    DefaultChildSignal child_signal;
    ChildGroup group;
    pid_t pid;
    int rc = spawn_command(c, p, group, &pid);
    // Ours closed, so that the command's exit closes its streams.
    p.out_w.reset();
    p.err_w.reset();
    p.handed.clear();
    if (rc != 0) {
        f.failure = Finished::Failure::Start;
        f.errnum = rc;
        f.error = start_error(c, shown, rc);
        return f;
    }
    f.extra.resize(p.captured.size());
    std::vector<Stream> streams{{&p.out_r, &f.out, &f.out_bytes, c.keep_bytes},
                                {&p.err_r, &f.err, &f.err_bytes, c.keep_bytes}};
    for (size_t k = 0; k < p.captured.size(); ++k)
        streams.push_back({&p.captured[k], &f.extra[k].text, &f.extra[k].bytes, c.keep_bytes});
    int st = 0, e = 0;
    bool exited = false;
    Ended ended = follow(pid, streams, now_ms() + c.timeout_ms, c.linger_ms, &st, &exited, &e);
    conclude_run(f, c, shown, pid, ended, exited, st, e);
    return f;
}
