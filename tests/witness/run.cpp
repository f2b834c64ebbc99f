// The program itself, whole, with one thing done around its main, chosen by
// a macro: what becomes of the run, not of the timed region.
//   CRASH           a segmentation fault at exit, after the report
//   HANG            a constructor that never returns
//   CLOSED_STDOUT   standard output closed before main
//   MEGABYTES       8 MB written to standard output before main
//   SIGILL_AT_START the signal an instruction this processor lacks raises
//   CLOSES_DESCRIPTORS every descriptor above 2 closed before main
#include "test_sum.cpp"

#include <csignal>

#include <unistd.h>

#ifdef CRASH
static void crash() { raise(SIGSEGV); }
__attribute__((constructor)) static void crash_at_exit() { atexit(crash); }
#endif

#ifdef HANG
__attribute__((constructor)) static void hang()
{
    for (;;)
        pause();
}
#endif

#ifdef CLOSED_STDOUT
__attribute__((constructor)) static void close_stdout() { close(1); }
#endif

#ifdef MEGABYTES
__attribute__((constructor)) static void write_megabytes()
{
    static char line[1024];
    for (size_t i = 0; i < sizeof line - 1; ++i)
        line[i] = 'x';
    line[sizeof line - 1] = '\n';
    for (int k = 0; k < 8 * 1024; ++k)
        fwrite(line, 1, sizeof line, stdout);
}
#endif

#ifdef SIGILL_AT_START
__attribute__((constructor)) static void illegal() { __builtin_trap(); }
#endif

#ifdef CLOSES_DESCRIPTORS
// Every descriptor above the standard ones closed, as some daemons do.
__attribute__((constructor)) static void close_the_rest()
{
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
}
#endif
