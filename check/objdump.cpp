#include "timed_region.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

std::string disassemble(const std::string &objdump, const std::string &binary, std::string *error)
{
    auto failed = [&](const std::string &why) {
        if (error)
            *error = why;
        return std::string();
    };
    int fd[2];
    if (pipe(fd) != 0)
        return failed(std::string("pipe: ") + strerror(errno));
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_adddup2(&acts, fd[1], 1);
    posix_spawn_file_actions_addclose(&acts, fd[0]);
    posix_spawn_file_actions_addclose(&acts, fd[1]);
    std::vector<std::string> args{objdump, "-d", "--no-show-raw-insn", "-w", binary};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, objdump.c_str(), &acts, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acts);
    close(fd[1]);
    if (rc != 0) {
        close(fd[0]);
        return failed("cannot run " + objdump + ": " + strerror(rc));
    }
    std::string out;
    char buf[65536];
    ssize_t k;
    while ((k = read(fd[0], buf, sizeof buf)) > 0 || (k < 0 && errno == EINTR))
        if (k > 0)
            out.append(buf, (size_t)k);
    close(fd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed(objdump + " failed on " + binary);
    return out;
}
