#include "child.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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
