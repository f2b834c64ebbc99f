// The run witness: preloaded by test_sum_check into one run of a build, it
// stands between the program and the C library's clock, rand, srand (and the
// same generator's srandom, initstate, setstate and random), rand_r, fork,
// printf and __printf_chk, forwards every call, and writes what it saw to the
// descriptor named by TEST_SUM_WITNESS_FD, one line an event:
//   load
//   floor NS                  the fastest of three chains of 10,000,000
//                             dependent additions, in process CPU time
//   clock VALUE NS rand=N srand=N threads=N timers=R,V,P handlers=PROF,ALRM,VTALRM thread=NS posix=N others=N rand_r=N caught=MASK perf=N timerfd=N children=N
//                             at each reading: its value, the process CPU
//                             time beside it, the draws so far, what else
//                             could take processor time while the clock runs,
//                             the calling thread's own CPU time, the POSIX
//                             timers that exist (-1: not listed here), the
//                             draws through random() (rand()'s generator),
//                             the calls of rand_r() (a generator of its
//                             own), the signals caught as the kernel lists
//                             them (SigCgt, in hex, without the witness's
//                             own handler; -1: not read) and the
//                             descriptors that are perf events or timerfd
//                             timers, and the processes the program started
//                             that are still there (-1: not listed here)
//   srand SEED rand=N
//   reseed NAME SEED rand=N   srandom, initstate or setstate (SEED 0), which
//                             reseed the generator rand() draws from
//   report BITS MS            the double and the int handed to the report's
//                             format, BITS as 16 hex digits
//   sigill CODE BYTES at=ADDR a SIGILL: its si_code and, when the processor
//                             raised it, the instruction's first bytes in hex
//                             ("-" when none were read) and its address in
//                             the executable's own addresses ("-" when it is
//                             not in the executable's code)
//   fork                      the program forked; the child is not the run
//   exit rand=N srand=N others=N bytes=N
//                             bytes: how much the witness wrote before this
//                             line, so that anything else written on the
//                             descriptor shows
// Nothing goes to the program's own streams. Without the variable it only
// forwards.
#include "floor_chain.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C" int __vprintf_chk(int flag, const char *format, va_list ap);

namespace {

const char report_format[] = "Result: %f | time : %d miliseconds \n";

int record_fd = -1;
pid_t witnessed_pid = 0; // a child the program forks is not the run
unsigned long long rand_calls = 0, srand_calls = 0, other_draws = 0, rand_r_calls = 0;
unsigned long long written = 0; // bytes of the record, all the witness's
bool floor_measured = false;

// The executable's code, where it was loaded: a SIGILL there is told by the
// executable's own addresses, which the tool can look up in the file.
struct CodeRange {
    uintptr_t start, end;
};
CodeRange exe_code[8];
int exe_ranges = 0;
uintptr_t exe_base = 0;

// What the witness looks at and writes goes straight to the kernel: a build
// may define open, read, write, sigaction or clock_gettime of its own, and
// the witness's calls would bind to those and see what the build chose.
// Returns the result or -errno, and leaves errno alone.
long sys(long n, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0)
{
    long r;
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    __asm__ volatile("syscall"
                     : "=a"(r)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return r;
}

int open_ro(const char *path, int flags = 0)
{
    return (int)sys(SYS_openat, AT_FDCWD, (long)path, O_RDONLY | O_CLOEXEC | flags);
}

// A whole small file (a /proc one), NUL-terminated; its length, or -1.
long read_small(const char *path, char *buf, size_t size)
{
    int fd = open_ro(path);
    if (fd < 0)
        return -1;
    size_t n = 0;
    while (n + 1 < size) {
        long got = sys(SYS_read, fd, (long)(buf + n), (long)(size - 1 - n));
        if (got == -EINTR)
            continue;
        if (got <= 0)
            break;
        n += (size_t)got;
    }
    sys(SYS_close, fd);
    buf[n] = 0;
    return (long)n;
}

// Each chunk a descriptor reads until its end or an error, given to `each`
// as (bytes, count); then the descriptor is closed.
template <class F> void chunks(int fd, F each)
{
    char buf[4096];
    for (;;) {
        long got = sys(SYS_read, fd, (long)buf, sizeof buf);
        if (got == -EINTR)
            continue;
        if (got <= 0)
            break;
        each(static_cast<const char *>(buf), got);
    }
    sys(SYS_close, fd);
}

// Text handled by the witness's own code: a build may define vsnprintf,
// strcmp or strlen of its own, which the witness's calls would otherwise bind
// to, and have them rewrite what is recorded or hide what is seen.
size_t text_length(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

bool starts_with(const char *s, const char *prefix)
{
    for (; *prefix; ++s, ++prefix)
        if (*s != *prefix)
            return false;
    return true;
}

bool same_text(const char *a, const char *b) { return starts_with(a, b) && a[text_length(b)] == 0; }

// printf's %d, %u, %x and %s, with l or ll, a 0 flag and a width: what the
// record's lines use. The length, or -1 when it does not fit.
int format_v(char *out, size_t size, const char *fmt, va_list ap)
{
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size)
            out[n] = c;
        ++n;
    };
    for (const char *p = fmt; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        ++p;
        bool zero = *p == '0';
        if (zero)
            ++p;
        int width = 0, longs = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        while (*p == 'l')
            ++longs, ++p;
        if (*p == 's') {
            for (const char *t = va_arg(ap, const char *); *t; ++t)
                put(*t);
            continue;
        }
        unsigned long long v;
        bool negative = false;
        if (*p == 'd') {
            long long x = longs > 1 ? va_arg(ap, long long) : longs ? va_arg(ap, long) : va_arg(ap, int);
            negative = x < 0;
            v = negative ? 0ull - (unsigned long long)x : (unsigned long long)x;
        } else {
            v = longs > 1 ? va_arg(ap, unsigned long long) : longs ? va_arg(ap, unsigned long) : va_arg(ap, unsigned);
        }
        const unsigned base = *p == 'x' ? 16 : 10;
        char digits[24];
        int d = 0;
        do
            digits[d++] = "0123456789abcdef"[v % base];
        while ((v /= base) != 0);
        if (negative)
            put('-');
        for (int len = d + negative; len < width; ++len)
            put(zero ? '0' : ' ');
        while (d > 0)
            put(digits[--d]);
    }
    if (size > 0)
        out[n < size ? n : size - 1] = 0;
    return n < size ? (int)n : -1;
}

int format(char *out, size_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = format_v(out, size, fmt, ap);
    va_end(ap);
    return n;
}

template <class F> F next(const char *name)
{
    F f = (F)dlsym(RTLD_NEXT, name);
    if (!f) {
        static const char msg[] = "test_sum_witness: the C library has no such function\n";
        sys(SYS_write, 2, (long)msg, sizeof msg - 1);
        abort();
    }
    return f;
}

bool recording() { return record_fd >= 0 && sys(SYS_getpid) == witnessed_pid; }

void put(const char *p, size_t n)
{
    while (n > 0) {
        long k = sys(SYS_write, record_fd, (long)p, (long)n);
        if (k == -EINTR)
            continue;
        if (k <= 0)
            break;
        __atomic_fetch_add(&written, (unsigned long long)k, __ATOMIC_RELAXED);
        p += k;
        n -= (size_t)k;
    }
}

// Whole lines, each one write: the program may have closed or broken its own
// streams, and a crash right after must not leave half a line.
void emit(const char *fmt, ...)
{
    if (!recording())
        return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    int n = format_v(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n <= 0 || (size_t)n >= sizeof line)
        return;
    put(line, (size_t)n);
}

long long cpu_ns(clockid_t which = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t = {};
    sys(SYS_clock_gettime, which, (long)&t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The entries of a /proc directory, each handed to `each` by name.
template <class F> void entries(const char *dir, F each)
{
    int fd = open_ro(dir, O_DIRECTORY);
    if (fd < 0)
        return;
    alignas(8) char buf[4096];
    for (;;) {
        long got = sys(SYS_getdents64, fd, (long)buf, sizeof buf);
        if (got <= 0)
            break;
        for (long off = 0; off < got;) {
            const struct dirent64 *d = (const struct dirent64 *)(buf + off);
            if (d->d_name[0] != '.')
                each(fd, d->d_name);
            off += d->d_reclen;
        }
    }
    sys(SYS_close, fd);
}

// Threads in /proc/self/task, with system calls alone: opendir would
// allocate, and the program's allocator is none of the witness's business;
// and the processes they started that are still there (each task's
// "children"), such as one clone() made sharing the program's memory but not
// its thread group. -1 children where the kernel does not list them.
int threads(int *children)
{
    int n = 0;
    *children = 0;
    entries("/proc/self/task", [&](int dir, const char *tid) {
        ++n;
        char path[300];
        format(path, sizeof path, "%s/children", tid);
        int fd = (int)sys(SYS_openat, dir, (long)path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *children = -1;
            return;
        }
        bool in_pid = false;
        chunks(fd, [&](const char *buf, long got) {
            for (long k = 0; k < got; ++k) {
                bool digit = buf[k] >= '0' && buf[k] <= '9';
                if (digit && !in_pid && *children >= 0)
                    ++*children;
                in_pid = digit;
            }
        });
    });
    return n;
}

// Descriptors through which the kernel interrupts or samples the process
// while the clock runs: perf events (sampling, counting with overflow
// signals) and timerfd timers.
void event_descriptors(int *perf, int *timerfd)
{
    *perf = *timerfd = 0;
    entries("/proc/self/fd", [&](int dir, const char *name) {
        char link[64];
        long n = sys(SYS_readlinkat, dir, (long)name, (long)link, sizeof link - 1);
        if (n <= 0)
            return;
        link[n] = 0;
        if (same_text(link, "anon_inode:[perf_event]"))
            ++*perf;
        else if (same_text(link, "anon_inode:[timerfd]"))
            ++*timerfd;
    });
}

void on_sigill(int, siginfo_t *info, void *);

// The kernel's struct for rt_sigaction, which the C library's differs from.
struct KernelSigaction {
    void *handler;
    unsigned long flags;
    void *restorer;
    unsigned long mask;
};

bool handled(int sig)
{
    KernelSigaction a = {};
    if (sys(SYS_rt_sigaction, sig, 0, (long)&a, 8) != 0)
        return false;
    return a.handler != (void *)SIG_DFL && a.handler != (void *)SIG_IGN;
}

// The signals the process catches, as the kernel lists them (SigCgt: a
// handler however it was installed: sigaction, signal, sigset, bsd_signal,
// the system call itself), without the witness's own SIGILL handler while it
// is still the one installed, in hex; and the threads it counts. "-" and -1
// where the status cannot be read.
void status(char *caught, size_t cn, int *status_threads)
{
    format(caught, cn, "-");
    *status_threads = -1;
    char buf[8192];
    if (read_small("/proc/self/status", buf, sizeof buf) <= 0)
        return;
    auto field = [&](const char *name) -> const char * {
        for (const char *p = buf; *p;) {
            if (starts_with(p, name))
                return p + text_length(name);
            while (*p && *p != '\n')
                ++p;
            if (*p)
                ++p;
        }
        return nullptr;
    };
    if (const char *p = field("SigCgt:")) {
        unsigned long long m = 0;
        while (*p == ' ' || *p == '\t')
            ++p;
        for (; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p)
            m = m << 4 | (unsigned long long)(*p <= '9' ? *p - '0' : *p - 'a' + 10);
        KernelSigaction a = {};
        if (sys(SYS_rt_sigaction, SIGILL, 0, (long)&a, 8) == 0 && a.handler == (void *)on_sigill)
            m &= ~(1ull << (SIGILL - 1));
        format(caught, cn, "%llx", m);
    }
    if (const char *p = field("Threads:")) {
        while (*p == ' ' || *p == '\t')
            ++p;
        int n = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            n = n * 10 + (*p - '0');
        *status_threads = n;
    }
}

// POSIX timers (timer_create) of this process: "ID:" lines of
// /proc/self/timers; -1 where the kernel does not list them.
int posix_timers()
{
    int fd = open_ro("/proc/self/timers");
    if (fd < 0)
        return -1;
    int n = 0;
    char prev = '\n'; // the character before buf[0]
    size_t at = 0;    // how much of "ID:" the current line starts with
    chunks(fd, [&](const char *buf, long got) {
        for (long k = 0; k < got; prev = buf[k++]) {
            if (prev == '\n')
                at = 0;
            if (at < 3 && buf[k] == "ID:"[at] && (at > 0 || prev == '\n'))
                n += ++at == 3;
            else
                at = 3; // this line starts otherwise ("ClockID:" included)
        }
    });
    return n;
}

// Anything that takes processor time while the clock runs, besides the pass:
// a timer that fires (profiling, an alarm) or a handler waiting for one.
void activity(char *timers, size_t tn, char *handlers, size_t hn)
{
    const int which[] = {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF};
    int armed[3];
    for (int k = 0; k < 3; ++k) {
        struct itimerval v = {};
        armed[k] = sys(SYS_getitimer, which[k], (long)&v) == 0 && (v.it_value.tv_sec || v.it_value.tv_usec);
    }
    format(timers, tn, "%d,%d,%d", armed[0], armed[1], armed[2]);
    format(handlers, hn, "%d,%d,%d", handled(SIGPROF), handled(SIGALRM), handled(SIGVTALRM));
}

// Everything a reading records of what else may run: one line's worth.
struct Activity {
    int threads = 0, children = 0, posix = 0, perf = 0, timerfd = 0;
    char caught[24] = "-", timers[32] = "", handlers[32] = "";
};

Activity look()
{
    Activity a;
    int counted;
    a.threads = threads(&a.children);
    status(a.caught, sizeof a.caught, &counted);
    if (counted > a.threads)
        a.threads = counted;
    a.posix = posix_timers();
    event_descriptors(&a.perf, &a.timerfd);
    activity(a.timers, sizeof a.timers, a.handlers, sizeof a.handlers);
    return a;
}

void measure_floor()
{
    emit("floor %lld\n", floor_chain_ns([] { return cpu_ns(); }));
}

// A SIGILL is recorded before it ends the run: one the processor raised, on
// an instruction it lacks, lets the tool judge on the machine code alone, but
// one the program sent itself, or a trap it set on purpose (ud2), must not.
// Formatted by hand: only async-signal-safe calls here.
void on_sigill(int, siginfo_t *info, void *)
{
    char line[96] = "sigill ";
    size_t n = 7;
    int code = info->si_code;
    if (code < 0) {
        line[n++] = '-';
        code = -code;
    }
    char digits[12];
    int d = 0;
    do
        digits[d++] = (char)('0' + code % 10);
    while ((code /= 10) > 0);
    while (d > 0)
        line[n++] = digits[--d];
    line[n++] = ' ';
    const size_t at = n;
    if (info->si_code > 0) {
        // Read through the kernel, so that an address the program cannot
        // read gives no bytes rather than a second fault.
        unsigned char bytes[15];
        struct iovec local = {bytes, sizeof bytes}, remote = {info->si_addr, sizeof bytes};
        long got = sys(SYS_process_vm_readv, sys(SYS_getpid), (long)&local, 1, (long)&remote, 1, 0);
        if (got <= 0) {
            // Where the call is refused (a seccomp filter): the instruction's
            // own page was just fetched, so it can be read up to its end.
            uintptr_t a = (uintptr_t)info->si_addr;
            got = (long)(4096 - a % 4096 < sizeof bytes ? 4096 - a % 4096 : sizeof bytes);
            for (long k = 0; k < got; ++k)
                bytes[k] = ((const volatile unsigned char *)info->si_addr)[k];
        }
        for (long k = 0; k < got; ++k) {
            line[n++] = "0123456789abcdef"[bytes[k] >> 4];
            line[n++] = "0123456789abcdef"[bytes[k] & 15];
        }
    }
    if (n == at)
        line[n++] = '-';
    // Where it is in the executable, which the tool reads: only an
    // instruction of the program's own code can be one it ran there.
    const char at_text[] = " at=";
    for (const char *c = at_text; *c; ++c)
        line[n++] = *c;
    uintptr_t a = (uintptr_t)info->si_addr, vaddr = 0;
    bool in_exe = false;
    for (int k = 0; k < exe_ranges && info->si_code > 0; ++k)
        if (a >= exe_code[k].start && a < exe_code[k].end) {
            in_exe = true;
            vaddr = a - exe_base;
        }
    if (in_exe) {
        char hex[16];
        int h = 0;
        do
            hex[h++] = "0123456789abcdef"[vaddr & 15];
        while ((vaddr >>= 4) != 0);
        while (h > 0)
            line[n++] = hex[--h];
    } else {
        line[n++] = '-';
    }
    line[n++] = '\n';
    if (recording())
        put(line, n);
    // The handler is gone (SA_RESETHAND): a processor's SIGILL comes back
    // when the instruction runs again, and one that was sent is sent again,
    // to be taken once this returns. Either ends the run as it would have.
    if (info->si_code <= 0)
        raise(SIGILL);
}

// The first object the loader lists is the executable.
int find_executable(struct dl_phdr_info *info, size_t, void *)
{
    exe_base = info->dlpi_addr;
    for (int k = 0; k < info->dlpi_phnum && exe_ranges < 8; ++k) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[k];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X))
            exe_code[exe_ranges++] = {info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
    }
    return 1;
}

// The witness's variables leave the environment, and the witness leaves
// LD_PRELOAD, which gets back what the user had set: a build looking for
// the witness there finds the environment of a plain run. The strings the
// process started with (`initial`, on its stack) are cleared too, so that
// /proc/self/environ, which shows those bytes, does not show them either.
void leave_the_environment(char **initial)
{
    static char user[4096];
    const char *u = getenv("TEST_SUM_WITNESS_PRELOAD");
    bool restore = u && text_length(u) < sizeof user;
    for (size_t k = 0; restore && (k == 0 || u[k - 1]); ++k)
        user[k] = u[k];
    auto ours = [](const char *e) {
        return starts_with(e, "LD_PRELOAD=") || starts_with(e, "TEST_SUM_WITNESS_");
    };
    // Found first: `initial` is most often the very array environ is, and
    // taking the entries out of it moves them.
    char *clear[16];
    size_t n = 0;
    for (size_t k = 0; initial && initial[k] && n < 16; ++k)
        if (ours(initial[k]))
            clear[n++] = initial[k];
    size_t kept = 0;
    for (size_t k = 0; environ[k]; ++k)
        if (!ours(environ[k]))
            environ[kept++] = environ[k];
    environ[kept] = nullptr;
    for (size_t k = 0; k < n; ++k)
        for (volatile char *c = clear[k]; *c; ++c)
            *c = 0;
    if (restore)
        setenv("LD_PRELOAD", user, 1);
}

// Opened before main: the descriptor the tool gave is moved out of the low
// slots, so that the program finds the descriptors a plain run would.
// The C library hands constructors the process's arguments and its initial
// environment.
__attribute__((constructor)) void open_record(int, char **, char **initial)
{
    const char *v = getenv("TEST_SUM_WITNESS_FD");
    if (!v || !*v)
        return;
    char *end;
    long fd = strtol(v, &end, 10);
    if (*end || fd < 0 || fcntl((int)fd, F_GETFD) < 0) {
        unsetenv("TEST_SUM_WITNESS_FD");
        return;
    }
    int high = fcntl((int)fd, F_DUPFD_CLOEXEC, 100);
    if (high >= 0) {
        close((int)fd);
        record_fd = high;
    } else {
        fcntl((int)fd, F_SETFD, FD_CLOEXEC);
        record_fd = (int)fd;
    }
    witnessed_pid = (pid_t)sys(SYS_getpid);
    // The run dies with the tool that watches it, which a SIGKILL gives no
    // chance to end the run's group itself; a tool already gone ends it now.
    if (const char *parent = getenv("TEST_SUM_WITNESS_PARENT")) {
        sys(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
        if (sys(SYS_getppid) != strtol(parent, nullptr, 10))
            sys(SYS_kill, witnessed_pid, SIGKILL);
    }
    // Loaded through a descriptor when its path has a blank: no longer needed.
    const char *lib = getenv("TEST_SUM_WITNESS_LIBRARY_FD");
    if (lib && same_text(lib, "4"))
        close(4);
    dl_iterate_phdr(find_executable, nullptr);
    // Gone from the environment, so that a program the build starts neither
    // sees them nor writes into a descriptor that is no longer the record.
    leave_the_environment(initial);
    struct sigaction a = {};
    a.sa_sigaction = on_sigill;
    a.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&a.sa_mask);
    sigaction(SIGILL, &a, nullptr);
    emit("load\n");
}

__attribute__((destructor)) void close_record()
{
    emit("exit rand=%llu srand=%llu others=%llu bytes=%llu\n", rand_calls, srand_calls, other_draws,
         __atomic_load_n(&written, __ATOMIC_RELAXED));
}

void witness_report(const char *format, va_list ap)
{
    if (!recording() || !same_text(format, report_format))
        return;
    va_list copy;
    va_copy(copy, ap);
    double mean = va_arg(copy, double);
    int ms = va_arg(copy, int);
    va_end(copy);
    uint64_t bits;
    memcpy(&bits, &mean, sizeof bits);
    emit("report %016llx %d\n", (unsigned long long)bits, ms);
}

} // namespace

extern "C" int rand(void)
{
    static auto real = next<int (*)(void)>("rand");
    ++rand_calls;
    return real();
}

extern "C" void srand(unsigned seed)
{
    static auto real = next<void (*)(unsigned)>("srand");
    ++srand_calls;
    emit("srand %u rand=%llu\n", seed, rand_calls);
    real(seed);
}

// The same generator reseeded, or drawn from, by its other names.
extern "C" void srandom(unsigned seed)
{
    static auto real = next<void (*)(unsigned)>("srandom");
    ++srand_calls;
    emit("reseed srandom %u rand=%llu\n", seed, rand_calls);
    real(seed);
}

extern "C" char *initstate(unsigned seed, char *state, size_t n)
{
    static auto real = next<char *(*)(unsigned, char *, size_t)>("initstate");
    ++srand_calls;
    emit("reseed initstate %u rand=%llu\n", seed, rand_calls);
    return real(seed, state, n);
}

extern "C" char *setstate(char *state)
{
    static auto real = next<char *(*)(char *)>("setstate");
    ++srand_calls;
    emit("reseed setstate 0 rand=%llu\n", rand_calls);
    return real(state);
}

extern "C" long random(void)
{
    static auto real = next<long (*)(void)>("random");
    ++other_draws;
    return real();
}

// Another generator, which leaves rand()'s samples alone: only a call while
// the clock runs matters.
extern "C" int rand_r(unsigned *seed)
{
    static auto real = next<int (*)(unsigned *)>("rand_r");
    ++rand_r_calls;
    return real(seed);
}

extern "C" pid_t fork(void)
{
    static auto real = next<pid_t (*)(void)>("fork");
    pid_t pid = real();
    if (pid > 0)
        emit("fork\n");
    return pid;
}

extern "C" clock_t clock(void)
{
    static auto real = next<clock_t (*)(void)>("clock");
    if (!recording())
        return real();
    // Before the first reading, so the floor is never inside the timed region.
    if (!floor_measured) {
        floor_measured = true;
        measure_floor();
    }
    // Looked at outside the pair of readings: before the first, after the
    // others, so that the looking adds nothing to the time the program prints.
    static bool first = true;
    Activity a;
    if (first)
        a = look();
    clock_t c = real();
    // The process's time counts every thread, ended ones too; the calling
    // thread's beside it shows what any other thread took in between.
    long long ns = cpu_ns(), own = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
    if (!first)
        a = look();
    first = false;
    emit("clock %lld %lld rand=%llu srand=%llu threads=%d timers=%s handlers=%s thread=%lld posix=%d others=%llu "
         "rand_r=%llu caught=%s perf=%d timerfd=%d children=%d\n",
         (long long)c, ns, rand_calls, srand_calls, a.threads, a.timers, a.handlers, own, a.posix, other_draws,
         rand_r_calls, a.caught, a.perf, a.timerfd, a.children);
    return c;
}

extern "C" int printf(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    witness_report(format, ap);
    int r = vprintf(format, ap);
    va_end(ap);
    return r;
}

extern "C" int __printf_chk(int flag, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    witness_report(format, ap);
    int r = __vprintf_chk(flag, format, ap);
    va_end(ap);
    return r;
}
