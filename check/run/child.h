// Running a child process from code that may itself have been started
// carelessly: with 0, 1 or 2 closed, or with SIGCHLD ignored. Every child
// the tool starts (the oracle, the witnessed run of a build) and those the
// tests start go through run_command.
#pragma once

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

long long now_ms(); // CLOCK_MONOTONIC, in milliseconds

// A descriptor owned here: closed when dropped, so that no early return
// leaks one.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd &&o) noexcept : fd_(o.release()) {}
    Fd &operator=(Fd &&o) noexcept
    {
        reset(o.release());
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Moves a new descriptor above 0, 1 and 2, close-on-exec: in one of those
// slots the child's dup2 onto it would do nothing, and the slot would mean
// something else to the child than to us.
int above_standard(int fd);

// A close-on-exec pipe, both ends above 2; false with errno if not.
bool make_pipe(Fd &read_end, Fd &write_end);

// Children are waited for while one of these lives: with SIGCHLD ignored, as
// a parent process may leave it, the kernel would reap them itself and their
// exit status would be lost. The old disposition comes back when it ends.
class DefaultChildSignal {
public:
    DefaultChildSignal();
    ~DefaultChildSignal();
    DefaultChildSignal(const DefaultChildSignal &) = delete;
    DefaultChildSignal &operator=(const DefaultChildSignal &) = delete;

private:
    struct Saved;
    Saved *saved_;
};

struct Stream {
    Fd *fd;
    std::string *text;
    unsigned long long *count = nullptr; // every byte read, kept or not; nullptr: not counted
    size_t keep = 0;                     // the most of it kept in text; 0: all
};

enum class Drained { AllClosed, TimedOut, PollFailed };

// Reads every stream at once until its writers have all closed it: a child
// that fills one pipe while another is read to its end would wait forever.
// Each stream's descriptor is closed at its end. On PollFailed, *err is errno.
Drained drain(std::vector<Stream> streams, long long deadline, int *err);

enum class Reaped { Exited, TimedOut, Failed };

// Waits for pid until the deadline; on Failed, *err is waitpid's errno.
Reaped reap(pid_t pid, long long deadline, int *status, int *err);

// The child leads a process group of its own, so that whatever it started
// goes with it.
void kill_group(pid_t pid);

// A child's group on record while one of these lives: a process that called
// end_children_with_this_process() ends every group on record when a signal
// ends it, since a group of its own is out of reach of a Ctrl-C at a
// terminal or of `timeout`, which signal only the tool's group.
class ChildGroup {
public:
    // posix_spawn's result; the termination signals wait until the new
    // group is on record, so that none slips between the two.
    int spawn(pid_t *pid, const char *path, const posix_spawn_file_actions_t *acts, const posix_spawnattr_t *attr,
              char *const argv[], char *const envp[]);
    ChildGroup() = default;
    ~ChildGroup();
    ChildGroup(const ChildGroup &) = delete;
    ChildGroup &operator=(const ChildGroup &) = delete;

private:
    int slot_ = -1;
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT, where they are not ignored, kill the
// children's groups on record, then end this process as they would have.
void end_children_with_this_process();

// One run of a command, started without a shell and without CMake: a start
// that fails (no such file, or a process limit that refuses the fork) is an
// error returned here, and nothing but the command's own process group is
// ever signalled. The command leads a process group of its own, with every
// signal at its default and none blocked.
struct Command {
    std::vector<std::string> argv; // argv[0] is the program's path; no PATH lookup
    std::string dir;               // its working directory; "" for ours
    std::string input;             // the file on its standard input; "" for /dev/null
    std::string output;            // the file its standard output goes to; "" to capture it
    std::vector<std::string> env;  // NAME=value settings added to ours, or replacing ours
    bool whole_env = false;        // env is the command's whole environment, nothing of ours
    long long timeout_ms = 120000;
    // Descriptors beyond the three streams, given to the command as 3, 4, ...
    // in this order: one of ours, or `capture` for a pipe read like its
    // standard output into Finished::extra. Nothing else of ours reaches it.
    static constexpr int capture = -1;
    std::vector<int> extra;
    // Of each stream read, the most kept; the rest is counted and dropped, so
    // that a command writing without end cannot fill memory. 0: all of it.
    size_t keep_bytes = 0;
    // Once the command has exited, how long what it left behind may hold its
    // streams open before its process group is killed and the run counts as
    // finished; -1: as long as the time limit allows, and then it did not.
    long long linger_ms = -1;
};

struct Captured {
    std::string text;
    unsigned long long bytes = 0; // all it wrote, kept or not
};

struct Finished {
    // What stopped it short, for a caller that words it its own way: the
    // pipes (Setup), the start, reading its streams (Poll), waiting for it
    // (Wait), the time limit; `errnum` is the system's error where one was.
    enum class Failure { None, Setup, Start, Poll, Wait, TimedOut };
    Failure failure = Failure::None;
    int errnum = 0;
    std::string error; // why it did not run to its end; "" when it did
    int status = -1;   // its exit status, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it
    std::string out, err;
    unsigned long long out_bytes = 0, err_bytes = 0;
    std::vector<Captured> extra; // what came through each captured descriptor, in order
    bool lingered = false; // exited, but what it started held a stream open past linger_ms
};

Finished run_command(const Command &c);
