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
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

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
    printf("Result: %f | time : %d miliseconds \n", total / 10000000.0, (int)((end - start) / 1000));
    return 0;
}
