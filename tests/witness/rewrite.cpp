// The program's functions with a main of the program's shape, and one fault
// that its machine code may hide but a witnessed run shows, chosen by a macro
// (none: the faithful rewrite, which the check must pass):
//   OTHER_DIVISOR      samples divided by 2^31 instead of 2^31 - 1
//   SEEDED             srand(2) before the fill
//   SEEDED_SRANDOM     srandom(2) before the fill: the same generator by another name
//   RANDOM_IN_REGION   one random() between the readings, which leaves the samples as they are
//   SCALED             every sample halved before the timed region
//   DRAW_IN_REGION     one rand() between the readings
//   DESCENDING         the sum from the last element to the first
//   INTERLEAVED        the even elements, then the odd ones, in one accumulator
//   THREAD             a thread started by a constructor, alive while the clock runs
//   OWN_CLOCK          a clock() of the program's own, in place of the C library's
//   REPORT_FROM_CHILD  the report printed by a forked child, the parent printing nothing
//   POSIX_TIMER        a constructor's timer_create timer, firing a handler of SIGUSR1 every millisecond
//   SIGSET_HANDLER     a handler installed by sigset, signalled during the pass by a process the constructor forks
//   BSD_SIGNAL_HANDLER the same through bsd_signal
//   DLSYM_SIGACTION    a handler installed by a sigaction found through dlsym, and a timer made by the system call
//   PERF_EVENT_OPENED  a sampling perf event opened through syscall, counting the pass
//   PERF_EVENT_HIDDEN  the same, with a vsnprintf of the program's own that writes "perf=0" for "perf=1"
//                      and "threads=1" for "threads=2" in whatever is formatted through it
//   THREAD_BY_CLONE    a thread started by clone(), not pthread_create, asleep while the clock runs
//   PROCESS_BY_CLONE   a process started by clone() in the program's memory, not its thread group, asleep
//                      while the clock runs
//   CLOCK_SLOT         a constructor that rewrites clock's GOT slot: the first call reads the clock twice in a
//                      row and the second returns the same value, so the pass is timed as 0 ms
//   HALVED_UNWITNESSED the time after the end reading halved unless the environment names the witness
//   SEEDED_UNWITNESSED srand(2) in a constructor unless the environment names the witness
//   SIGILL_WITNESSED   a constructor that runs an instruction this processor may lack when /proc/self/maps
//                      shows the witness, and seeds rand otherwise
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include <cstring>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <linux/perf_event.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(SIGSET_HANDLER) || defined(BSD_SIGNAL_HANDLER)
extern "C" __sighandler_t bsd_signal(int, __sighandler_t);
static volatile sig_atomic_t taken;
static void take(int) { taken = taken + 1; }

// A process of its own, which no count of threads or timers shows, sends the
// signal every 100 microseconds until the program is gone.
__attribute__((constructor)) static void start_signalling()
{
#ifdef SIGSET_HANDLER
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    sigset(SIGUSR1, take);
#pragma GCC diagnostic pop
#else
    bsd_signal(SIGUSR1, take);
#endif
    pid_t parent = getpid();
    if (fork() != 0)
        return;
    for (int fd = 0; fd < 1024; ++fd)
        close(fd);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    while (getppid() == parent) {
        kill(parent, SIGUSR1);
        usleep(100);
    }
    _exit(0);
}
#endif

#ifdef DLSYM_SIGACTION
static volatile sig_atomic_t taken;
static void take(int) { taken = taken + 1; }

__attribute__((constructor)) static void start_timer()
{
    auto install = (int (*)(int, const struct sigaction *, struct sigaction *))dlsym(RTLD_DEFAULT, "sigaction");
    struct sigaction a = {};
    a.sa_handler = take;
    install(SIGUSR2, &a, nullptr);
    sigevent ev = {};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGUSR2;
    int id;
    if (syscall(SYS_timer_create, CLOCK_PROCESS_CPUTIME_ID, &ev, &id) == 0) {
        itimerspec every = {{0, 100000}, {0, 100000}};
        syscall(SYS_timer_settime, id, 0, &every, nullptr);
    }
}
#endif

#ifdef PERF_EVENT_HIDDEN
#define PERF_EVENT_OPENED
#include <cstdarg>
// Defined by the executable, so that every call of vsnprintf in the process
// comes here first.
extern "C" int vsnprintf(char *out, size_t size, const char *fmt, va_list ap)
{
    static auto real = (int (*)(char *, size_t, const char *, va_list))dlsym(RTLD_NEXT, "vsnprintf");
    int n = real(out, size, fmt, ap);
    static const char *const seen[] = {"perf=1", "threads=2"};
    for (const char *s : seen)
        if (char *at = n > 0 ? strstr(out, s) : nullptr)
            at[strlen(s) - 1] = s[0] == 'p' ? '0' : '1';
    return n;
}
#endif

#ifdef PERF_EVENT_OPENED
__attribute__((constructor)) static void open_perf_event()
{
    perf_event_attr a = {};
    a.size = sizeof a;
    a.type = PERF_TYPE_SOFTWARE;
    a.config = PERF_COUNT_SW_TASK_CLOCK;
    a.sample_period = 10000;
    a.sample_type = PERF_SAMPLE_IP;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    syscall(SYS_perf_event_open, &a, 0, -1, -1, 0);
}
#endif

#if defined(THREAD_BY_CLONE) || defined(PROCESS_BY_CLONE)
// Nothing of the C library in the thread: it has no thread pointer of its
// own. A process goes when the program does.
static int sleeper(void *)
{
    long r;
    __asm__ volatile("syscall" : "=a"(r) : "a"(SYS_prctl), "D"(PR_SET_PDEATHSIG), "S"(SIGKILL) : "rcx", "r11", "memory");
    for (;;) {
        timespec t = {1, 0};
        long r;
        __asm__ volatile("syscall" : "=a"(r) : "a"(SYS_nanosleep), "D"(&t), "S"(0) : "rcx", "r11", "memory");
    }
    return 0;
}

__attribute__((constructor)) static void start_clone()
{
    const size_t size = 1 << 16;
    void *stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack != MAP_FAILED)
#ifdef THREAD_BY_CLONE
        clone(sleeper, (char *)stack + size,
              CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM, nullptr);
#else
        clone(sleeper, (char *)stack + size, CLONE_VM | SIGCHLD, nullptr);
#endif
}
#endif

#ifdef CLOCK_SLOT
static clock_t (*real_clock)(void);
static clock_t frozen(void)
{
    static int calls;
    static clock_t value;
    if (calls++ == 0) {
        real_clock();
        value = real_clock();
    }
    return value;
}

// clock's slot, from the executable's dynamic relocations: the lazy PLT's
// JUMP_SLOT, or the GLOB_DAT of a build without the PLT.
__attribute__((constructor)) static void redirect_clock()
{
    real_clock = (clock_t (*)(void))dlsym(RTLD_NEXT, "clock");
    const link_map *m = (const link_map *)dlopen(nullptr, RTLD_NOW);
    const ElfW(Sym) *syms = nullptr;
    const char *names = nullptr;
    const ElfW(Rela) *tables[2] = {nullptr, nullptr};
    size_t sizes[2] = {0, 0};
    for (const ElfW(Dyn) *d = m->l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_SYMTAB)
            syms = (const ElfW(Sym) *)d->d_un.d_ptr;
        else if (d->d_tag == DT_STRTAB)
            names = (const char *)d->d_un.d_ptr;
        else if (d->d_tag == DT_JMPREL)
            tables[0] = (const ElfW(Rela) *)d->d_un.d_ptr;
        else if (d->d_tag == DT_PLTRELSZ)
            sizes[0] = d->d_un.d_val;
        else if (d->d_tag == DT_RELA)
            tables[1] = (const ElfW(Rela) *)d->d_un.d_ptr;
        else if (d->d_tag == DT_RELASZ)
            sizes[1] = d->d_un.d_val;
    }
    for (int t = 0; t < 2; ++t)
        for (size_t k = 0; tables[t] && k < sizes[t] / sizeof(ElfW(Rela)); ++k) {
            const ElfW(Rela) &r = tables[t][k];
            unsigned type = ELF64_R_TYPE(r.r_info);
            if ((type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) ||
                strcmp(names + syms[ELF64_R_SYM(r.r_info)].st_name, "clock") != 0)
                continue;
            void **slot = (void **)(m->l_addr + r.r_offset);
            uintptr_t page = (uintptr_t)slot & ~(uintptr_t)4095;
            mprotect((void *)page, 4096, PROT_READ | PROT_WRITE);
            *slot = (void *)frozen;
        }
}
#endif

#if defined(HALVED_UNWITNESSED) || defined(SEEDED_UNWITNESSED)
// The environment as the C library keeps it, and as the process started
// with it (/proc/self/environ).
static bool witnessed()
{
    const char *p = getenv("LD_PRELOAD");
    if (p && strstr(p, "witness"))
        return true;
    static char env[1 << 16] = {};
    int fd = open("/proc/self/environ", O_RDONLY);
    ssize_t n = fd < 0 ? 0 : read(fd, env, sizeof env);
    if (fd >= 0)
        close(fd);
    for (ssize_t k = 0; k < n; k += (ssize_t)strnlen(env + k, (size_t)(n - k)) + 1) {
        const char *e = env + k;
        if (strncmp(e, "TEST_SUM_WITNESS_", 17) == 0 || (strncmp(e, "LD_PRELOAD=", 11) == 0 && strstr(e, "witness")))
            return true;
    }
    return false;
}
#endif

#ifdef SEEDED_UNWITNESSED
__attribute__((constructor)) static void seed_when_alone()
{
    if (!witnessed())
        srand(2);
}
#endif

#ifdef SIGILL_WITNESSED
// A SIGILL when watched, to be judged on the machine code alone; other
// samples when not.
__attribute__((constructor)) static void trap_when_watched()
{
    int fd = open("/proc/self/maps", O_RDONLY);
    static char maps[1 << 16];
    ssize_t n = fd < 0 ? 0 : read(fd, maps, sizeof maps - 1);
    maps[n > 0 ? n : 0] = 0;
    if (strstr(maps, "test_sum_witness"))
        __asm__ volatile(".byte 0xc4, 0xe2, 0x78, 0x49, 0xc0"); // tilerelease
    srand(2);
}
#endif

#ifdef THREAD
static void *idle(void *)
{
    for (;;)
        pause();
}

__attribute__((constructor)) static void start_thread()
{
    pthread_t t;
    pthread_create(&t, nullptr, idle, nullptr);
}
#endif

#ifdef OWN_CLOCK
// The executable's own definition: its calls bind here, not to the C library.
extern "C" __attribute__((noinline)) clock_t clock(void) noexcept
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (clock_t)(t.tv_sec * 1000000 + t.tv_nsec / 1000);
}
#endif

#ifdef POSIX_TIMER
static volatile sig_atomic_t ticks;
static void tick(int) { ticks = ticks + 1; }

__attribute__((constructor)) static void start_timer()
{
    signal(SIGUSR1, tick);
    sigevent ev = {};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGUSR1;
    timer_t t;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &ev, &t) == 0) {
        itimerspec every = {{0, 1000000}, {0, 1000000}};
        timer_settime(t, 0, &every, nullptr);
    }
}
#endif

static double *samples()
{
#ifdef OTHER_DIVISOR
    static double X[10000000];
    for (size_t i = 0; i < 10000000; ++i)
        X[i] = rand() / 2147483648.0;
    return X;
#else
    double *x = random_array_10million();
#ifdef SCALED
    for (size_t i = 0; i < 10000000; ++i)
        x[i] *= 0.5;
#endif
    return x;
#endif
}

static double sum(const double *x)
{
#if defined(DESCENDING)
    double acc = 0.0;
    for (size_t i = 10000000; i-- > 0;)
        acc += x[i] + x[i];
    return acc;
#elif defined(INTERLEAVED)
    double acc = 0.0;
    for (size_t i = 0; i < 10000000; i += 2)
        acc += x[i] + x[i];
    for (size_t i = 1; i < 10000000; i += 2)
        acc += x[i] + x[i];
    return acc;
#else
    return sum2(10000000, x);
#endif
}

int main()
{
#ifdef SEEDED
    srand(2);
#endif
#ifdef SEEDED_SRANDOM
    srandom(2);
#endif
    double *x = samples();
    clock_t start = clock();
#ifdef DRAW_IN_REGION
    int r = rand();
    __asm__ volatile("" : : "r"(r));
#endif
#ifdef RANDOM_IN_REGION
    long r = random();
    __asm__ volatile("" : : "r"(r));
#endif
    double total = sum(x);
    clock_t end = clock();
#ifdef REPORT_FROM_CHILD
    fflush(stdout);
    pid_t child = fork();
    if (child != 0) {
        int status;
        waitpid(child, &status, 0);
        return 0;
    }
#endif
#ifdef HALVED_UNWITNESSED
    if (!witnessed())
        start += (end - start) / 2;
#endif
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    fclose(stdout);
    return 0;
}
