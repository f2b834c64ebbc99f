// The run witness: preloaded by test_sum_check into one run of a build, it
// stands between the program and the C library's clock, rand, srand (and the
// same generator's srandom, initstate, setstate and random), rand_r, fork,
// printf and __printf_chk, forwards every call, and writes what it saw to the
// descriptor named by TEST_SUM_WITNESS_FD, one line an event:
//   load
//   floor NS                  the fastest of three chains of 10,000,000
//                             dependent additions, in process CPU time
//   clock VALUE NS rand=N srand=N threads=N timers=R,V,P handlers=PROF,ALRM,VTALRM thread=NS posix=N others=N rand_r=N
//                             at each reading: its value, the process CPU
//                             time beside it, the draws so far, what else
//                             could take processor time while the clock runs,
//                             the calling thread's own CPU time, the POSIX
//                             timers that exist (-1: not listed here), the
//                             draws through random() (rand()'s generator)
//                             and the calls of rand_r() (a generator of its
//                             own)
//   srand SEED rand=N
//   reseed NAME SEED rand=N   srandom, initstate or setstate (SEED 0), which
//                             reseed the generator rand() draws from
//   report BITS MS            the double and the int handed to the report's
//                             format, BITS as 16 hex digits
//   sigill CODE BYTES         a SIGILL: its si_code and, when the processor
//                             raised it, the instruction's first bytes in hex
//                             ("-" when none were read)
//   fork                      the program forked; the child is not the run
//   exit rand=N srand=N others=N bytes=N
//                             bytes: how much the witness wrote before this
//                             line, so that anything else written on the
//                             descriptor shows
// Nothing goes to the program's own streams. Without the variable it only
// forwards.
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
#include <signal.h>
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

template <class F> F next(const char *name)
{
    F f = (F)dlsym(RTLD_NEXT, name);
    if (!f) {
        static const char msg[] = "test_sum_witness: the C library has no such function\n";
        (void)!write(2, msg, sizeof msg - 1);
        abort();
    }
    return f;
}

bool recording() { return record_fd >= 0 && getpid() == witnessed_pid; }

void put(const char *p, size_t n)
{
    int saved = errno; // the program sees errno as the C library left it
    while (n > 0) {
        ssize_t k = write(record_fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        __atomic_fetch_add(&written, (unsigned long long)k, __ATOMIC_RELAXED);
        p += k;
        n -= (size_t)k;
    }
    errno = saved;
}

// Plain system calls, whole lines: the program may have closed or broken its
// own streams, and a crash right after must not leave half a line.
void emit(const char *fmt, ...)
{
    if (!recording())
        return;
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n <= 0 || (size_t)n >= sizeof line)
        return;
    put(line, (size_t)n);
}

long long cpu_ns(clockid_t which = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t;
    clock_gettime(which, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Entries of /proc/self/task, read with system calls alone: opendir would
// allocate, and the program's allocator is none of the witness's business.
int threads()
{
    int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int n = 0;
    char buf[4096];
    for (;;) {
        ssize_t got = getdents64(fd, buf, sizeof buf);
        if (got <= 0)
            break;
        for (ssize_t off = 0; off < got;) {
            const struct dirent64 *d = (const struct dirent64 *)(buf + off);
            if (d->d_name[0] != '.')
                ++n;
            off += d->d_reclen;
        }
    }
    close(fd);
    return n;
}


// POSIX timers (timer_create) of this process: "ID:" lines of
// /proc/self/timers; -1 where the kernel does not list them.
int posix_timers()
{
    int fd = open("/proc/self/timers", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int n = 0;
    char buf[4096];
    char prev = '\n'; // the character before buf[0]
    size_t at = 0;    // how much of "ID:" the current line starts with
    for (;;) {
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t k = 0; k < got; prev = buf[k++]) {
            if (prev == '\n')
                at = 0;
            if (at < 3 && buf[k] == "ID:"[at] && (at > 0 || prev == '\n'))
                n += ++at == 3;
            else
                at = 3; // this line starts otherwise ("ClockID:" included)
        }
    }
    close(fd);
    return n;
}

// Anything that takes processor time while the clock runs, besides the pass:
// a timer that fires (profiling, an alarm) or a handler waiting for one.
void activity(char *timers, size_t tn, char *handlers, size_t hn)
{
    const int which[] = {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF};
    int armed[3];
    for (int k = 0; k < 3; ++k) {
        struct itimerval v;
        armed[k] = getitimer(which[k], &v) == 0 && (v.it_value.tv_sec || v.it_value.tv_usec);
    }
    snprintf(timers, tn, "%d,%d,%d", armed[0], armed[1], armed[2]);
    const int sigs[] = {SIGPROF, SIGALRM, SIGVTALRM};
    int handled[3];
    for (int k = 0; k < 3; ++k) {
        struct sigaction a;
        handled[k] = sigaction(sigs[k], nullptr, &a) == 0 && (a.sa_flags & SA_SIGINFO ? a.sa_sigaction != nullptr
                                                              : a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN);
    }
    snprintf(handlers, hn, "%d,%d,%d", handled[0], handled[1], handled[2]);
}

// This core's floor: one chain of dependent scalar additions, as the pass is,
// but with nothing to load. The whole loop is assembly, so that no flag of
// this library's build can split or shorten the chain, nor lengthen it: at
// -O0 a loop in C keeps the sum and the count on the stack, and every
// addition waits for a store and a load as well.
long long chain_ns()
{
    double acc = 0.0, one = 1.0;
    long n = 10000000;
    long long t0 = cpu_ns();
#ifdef __AVX__
    // In the encoding the rest of this build uses: mixing the two can cost a
    // transition at every addition on some cores.
    __asm__ volatile("1:\n\tvaddsd %[one], %[acc], %[acc]\n\tdec %[n]\n\tjnz 1b"
                     : [acc] "+x"(acc), [n] "+r"(n)
                     : [one] "x"(one)
                     : "cc");
#else
    __asm__ volatile("1:\n\taddsd %[one], %[acc]\n\tdec %[n]\n\tjnz 1b"
                     : [acc] "+x"(acc), [n] "+r"(n)
                     : [one] "x"(one)
                     : "cc");
#endif
    return cpu_ns() - t0;
}

void measure_floor()
{
    // The fastest of three: the least disturbed by whatever else the machine does.
    long long best = chain_ns();
    for (int k = 0; k < 2; ++k) {
        long long t = chain_ns();
        if (t < best)
            best = t;
    }
    emit("floor %lld\n", best);
}

// A SIGILL is recorded before it ends the run: one the processor raised, on
// an instruction it lacks, lets the tool judge on the machine code alone, but
// one the program sent itself, or a trap it set on purpose (ud2), must not.
// Formatted by hand: only async-signal-safe calls here.
void on_sigill(int, siginfo_t *info, void *)
{
    char line[80] = "sigill ";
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
        ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (got <= 0) {
            // Where the call is refused (a seccomp filter): the instruction's
            // own page was just fetched, so it can be read up to its end.
            uintptr_t a = (uintptr_t)info->si_addr;
            got = (ssize_t)(4096 - a % 4096 < sizeof bytes ? 4096 - a % 4096 : sizeof bytes);
            memcpy(bytes, info->si_addr, (size_t)got);
        }
        for (ssize_t k = 0; k < got; ++k) {
            line[n++] = "0123456789abcdef"[bytes[k] >> 4];
            line[n++] = "0123456789abcdef"[bytes[k] & 15];
        }
    }
    if (n == at)
        line[n++] = '-';
    line[n++] = '\n';
    if (recording())
        put(line, n);
    // The handler is gone (SA_RESETHAND): a processor's SIGILL comes back
    // when the instruction runs again, and one that was sent is sent again,
    // to be taken once this returns. Either ends the run as it would have.
    if (info->si_code <= 0)
        raise(SIGILL);
}

// Opened before main: the descriptor the tool gave is moved out of the low
// slots, so that the program finds the descriptors a plain run would.
__attribute__((constructor)) void open_record()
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
    witnessed_pid = getpid();
    // Loaded through a descriptor when its path has a blank: no longer needed.
    const char *lib = getenv("TEST_SUM_WITNESS_LIBRARY_FD");
    if (lib && strcmp(lib, "4") == 0)
        close(4);
    // Gone from the environment, so that a program the build starts neither
    // sees them nor writes into a descriptor that is no longer the record.
    unsetenv("TEST_SUM_WITNESS_FD");
    unsetenv("TEST_SUM_WITNESS_LIBRARY_FD");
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
    if (!recording() || strcmp(format, report_format) != 0)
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
    char timers[32], handlers[32];
    int n = 0, posix = 0;
    if (first)
        n = threads(), posix = posix_timers(), activity(timers, sizeof timers, handlers, sizeof handlers);
    clock_t c = real();
    // The process's time counts every thread, ended ones too; the calling
    // thread's beside it shows what any other thread took in between.
    long long ns = cpu_ns(), own = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
    if (!first)
        n = threads(), posix = posix_timers(), activity(timers, sizeof timers, handlers, sizeof handlers);
    first = false;
    emit("clock %lld %lld rand=%llu srand=%llu threads=%d timers=%s handlers=%s thread=%lld posix=%d others=%llu rand_r=%llu\n",
         (long long)c, ns, rand_calls, srand_calls, n, timers, handlers, own, posix, other_draws, rand_r_calls);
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
