// Preloaded by bench/compilers into each run of a judged build: it stands
// between the program and the C library's clock(), forwards every call, and
// reads the process's CPU-time clock in nanoseconds beside each reading, so
// that the pass between the program's two readings is timed at the clock's
// own resolution rather than at the whole milliseconds the program prints.
//
// The first reading is taken after the program's clock() has run and every
// later one before it, so that the forwarding itself lies outside the
// interval. The readings are kept in memory and written, one line each
// ("clock NS", then "end N", the number of readings), to the file named by
// TEST_SUM_PASS_RECORD when the program ends: a write inside the pass would
// be timed with it. Without the variable it only forwards.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

int record_fd = -1;
pid_t recorded_pid = 0; // a child the program forks is not the run
constexpr int max_readings = 16;
long long readings[max_readings];
int count = 0;   // readings kept
int dropped = 0; // readings beyond max_readings, counted only

long long cpu_ns()
{
    timespec t;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return -1;
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool recording() { return record_fd >= 0 && getpid() == recorded_pid; }

void keep(long long ns)
{
    if (count < max_readings)
        readings[count++] = ns;
    else
        ++dropped;
}

// Plain system calls: the program may have closed its own streams.
void put(const char *p, size_t n)
{
    while (n > 0) {
        ssize_t k = write(record_fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return;
        p += k;
        n -= (size_t)k;
    }
}

__attribute__((constructor)) void open_record()
{
    const char *path = getenv("TEST_SUM_PASS_RECORD");
    if (!path || !*path)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Gone from the environment either way: nothing the program starts
    // writes into the record.
    unsetenv("TEST_SUM_PASS_RECORD");
    if (fd < 0)
        return;
    // Out of the low slots, so that the program finds the descriptors a
    // plain run would.
    int high = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    if (high >= 0) {
        close(fd);
        fd = high;
    }
    record_fd = fd;
    recorded_pid = getpid();
}

__attribute__((destructor)) void write_record()
{
    if (!recording())
        return;
    int saved = errno;
    char line[64];
    for (int k = 0; k < count; ++k) {
        int n = snprintf(line, sizeof line, "clock %lld\n", readings[k]);
        put(line, (size_t)n);
    }
    int n = snprintf(line, sizeof line, "end %d\n", count + dropped);
    put(line, (size_t)n);
    errno = saved;
}

} // namespace

extern "C" clock_t clock(void)
{
    static auto real = (clock_t(*)(void))dlsym(RTLD_NEXT, "clock");
    if (!real) {
        static const char msg[] = "pass_clock: the C library has no clock()\n";
        (void)!write(2, msg, sizeof msg - 1);
        abort();
    }
    if (!recording())
        return real();
    if (count + dropped == 0) {
        clock_t c = real();
        keep(cpu_ns());
        return c;
    }
    keep(cpu_ns());
    return real();
}
