// Preloaded into the program, it stands between the program and the C
// library's rand, srand and clock:
// - STAND_IN_CALLS names a file, created at load, that receives at exit the
//   program's calls of the three in order, consecutive calls of one function
//   as one line:
//   "rand 10000000\nclock 2\n" for ten million draws and then two readings.
//   It records and judges nothing: the tests decide what the order must be.
// - FAKE_CLOCK, when set, gives clock()'s readings: a comma-separated list
//   such as "1000,2999" or "-1,0", one value a call; the last value repeats
//   once the list runs out. Unset, clock() is the C library's.
// - STAND_IN_HANG names a file: a program whose executable is
//   STAND_IN_HANG_EXE writes its process id there at its first clock(), then
//   waits for a signal for ever, as a build that hangs would, once every
//   constructor has run.
// rand and srand always forward to the C library's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

template <class F> F next(const char *name)
{
    F f = (F)dlsym(RTLD_NEXT, name);
    if (!f) {
        static const char msg[] = "stand_in: the C library's function is missing\n";
        (void)!write(2, msg, sizeof msg - 1);
        abort();
    }
    return f;
}

// Runs of consecutive calls of one function; far more runs than any order
// the tests accept, and an overflow is recorded rather than dropped.
struct Run {
    const char *name;
    unsigned long long count;
};
Run runs[256];
size_t nruns = 0;
bool overflow = false;

void record(const char *name)
{
    if (nruns > 0 && runs[nruns - 1].name == name) {
        ++runs[nruns - 1].count;
    } else if (nruns < sizeof runs / sizeof runs[0]) {
        runs[nruns++] = {name, 1};
    } else {
        overflow = true;
    }
}

const char rand_name[] = "rand", srand_name[] = "srand", clock_name[] = "clock";

// Created empty at load, so that a test can tell a stand-in that never
// loaded from a program that ended before the record was written. Closed at
// once: a descriptor kept open would take a slot the program may close.
__attribute__((constructor)) void create_record()
{
    const char *path = getenv("STAND_IN_CALLS");
    if (!path)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

void hang_when_asked()
{
    const char *file = getenv("STAND_IN_HANG"), *exe = getenv("STAND_IN_HANG_EXE");
    if (!file || !exe)
        return;
    char self[4096], want[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n < 0 || !realpath(exe, want))
        return;
    self[n] = '\0';
    if (strcmp(self, want) != 0)
        return;
    int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char line[32];
        int k = snprintf(line, sizeof line, "%d\n", (int)getpid());
        (void)!write(fd, line, (size_t)k);
        close(fd);
    }
    for (;;)
        pause();
}

// Written with plain system calls, since the program may have closed its
// streams by the time this runs.
__attribute__((destructor)) void write_calls()
{
    const char *path = getenv("STAND_IN_CALLS");
    if (!path)
        return;
    int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return; // the test then finds no record and says so
    char line[64];
    for (size_t i = 0; i < nruns; ++i) {
        int k = snprintf(line, sizeof line, "%s %llu\n", runs[i].name, runs[i].count);
        (void)!write(fd, line, (size_t)k);
    }
    if (overflow)
        (void)!write(fd, "(more calls than recorded)\n", 27);
    close(fd);
}

} // namespace

extern "C" int rand(void)
{
    static auto real = next<int (*)(void)>("rand");
    record(rand_name);
    return real();
}

extern "C" void srand(unsigned seed)
{
    static auto real = next<void (*)(unsigned)>("srand");
    record(srand_name);
    real(seed);
}

extern "C" clock_t clock(void)
{
    static auto real = next<clock_t (*)(void)>("clock");
    static int calls = 0;
    if (calls == 0)
        hang_when_asked();
    record(clock_name);
    const char *p = getenv("FAKE_CLOCK");
    if (!p)
        return real();
    long long v = 0;
    for (int i = 0; i <= calls; ++i) {
        char *end;
        v = strtoll(p, &end, 10);
        if (*end != ',')
            break;
        p = end + 1;
    }
    ++calls;
    return (clock_t)v;
}
