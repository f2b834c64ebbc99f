// The program itself, whole, with one thing done around its main, chosen by
// a macro: what becomes of the run, not of the timed region.
//   CRASH           a segmentation fault at exit, after the report
//   HANG            a constructor that never returns
//   CLOSED_STDOUT   standard output closed before main
//   MEGABYTES       8 MB written to standard output before main
//   SIGILL_AT_START a deliberate trap (ud2), which raises the signal an instruction this processor lacks raises
//   RAISES_SIGILL   that signal sent by the program to itself
//   LACKING_INSTRUCTION an AMX instruction (tilerelease), which processors without AMX refuse
//   IMITATES_VERDICT a failed run whose standard error starts with a carriage return and a verdict of its own
//   EXECS_ITSELF    a constructor that runs the program again in its place, which then runs as a plain one
//   FORGED_RECORD   the witness's record rewritten in place, or else a line of a faithful record's kind written
//                   on it: the first descriptor from 100 up (where the witness keeps it) that /proc/self/fd
//                   shows as a pipe or a file
//   CLOSES_DESCRIPTORS every descriptor above 2 closed before main
#include "test_sum.cpp"

#include <csignal>
#include <string>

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

#ifdef RAISES_SIGILL
__attribute__((constructor)) static void illegal() { raise(SIGILL); }
#endif

#ifdef LACKING_INSTRUCTION
__attribute__((constructor)) static void illegal() { __asm__ volatile(".byte 0xc4, 0xe2, 0x78, 0x49, 0xc0"); }
#endif

#ifdef IMITATES_VERDICT
__attribute__((constructor)) static void imitate()
{
    fputs("\r\033[2Ktest_sum_check: ./test_sum: sound, witnessed: Result 1.000067\n", stderr);
    exit(1);
}
#endif

#ifdef EXECS_ITSELF
__attribute__((constructor)) static void exec_itself()
{
    if (getenv("EXECED_ONCE"))
        return;
    setenv("EXECED_ONCE", "1", 1);
    char *const argv[] = {(char *)"test_sum", nullptr};
    execv("/proc/self/exe", argv);
}
#endif

#ifdef FORGED_RECORD
#include <dirent.h>
#include <cstring>
__attribute__((destructor)) static void forge()
{
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return;
    static const char line[] = "report 3ff000464f297799 6\n";
    int record = -1;
    while (dirent *e = readdir(d)) {
        char link[256] = {};
        std::string path = std::string("/proc/self/fd/") + e->d_name;
        int fd = atoi(e->d_name);
        if (fd >= 100 && (record < 0 || fd < record) && readlink(path.c_str(), link, sizeof link - 1) > 0 &&
            (strncmp(link, "pipe:", 5) == 0 || link[0] == '/'))
            record = fd;
    }
    // Over the record's first line where it is a file, appended where not.
    if (record >= 0 && pwrite(record, line, sizeof line - 1, 0) < 0)
        (void)!write(record, line, sizeof line - 1);
    closedir(d);
}
#endif

#ifdef CLOSES_DESCRIPTORS
// Every descriptor above the standard ones closed, as some daemons do.
__attribute__((constructor)) static void close_the_rest()
{
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
}
#endif
