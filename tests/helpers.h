// What the tests share: what a run of the tool or of a command gave, read
// back and printed for an assertion's message, and the tool run in-process.
#pragma once

#include "run/child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sys/mman.h>

// The model's headers need Zydis, which only the tests of the check have.
#if __has_include(<Zydis/Zydis.h>)
#include "elf/elf_file.h"
#include "cli/tool.h"
#include "verdict/verdict.h"
#define TEST_HELPERS_CHECK 1
#endif

// A run's exit status and its two streams.
struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    return os << "status " << o.status << "\n--- stdout:\n" << o.out << "--- stderr:\n" << o.err;
}

// Found by argument lookup beside Finished, for the assertions' messages.
inline std::ostream &operator<<(std::ostream &os, const Finished &f)
{
    return os << "status " << f.status << ", signal " << f.signal << (f.error.empty() ? "" : ", " + f.error)
              << "\n--- stdout:\n"
              << f.out << "--- stderr:\n"
              << f.err;
}

// All that a stream holds, from its start.
inline std::string slurp(std::FILE *f)
{
    std::string s;
    rewind(f);
    char buf[4096];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, k);
    return s;
}

// A file's bytes; "" when it cannot be read.
inline std::string read_all(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A file's bytes, for a test to change in place; empty when it cannot be read.
inline std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The last line, without its new line: the one scripts read.
inline std::string last_line(std::string s)
{
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

#ifdef TEST_HELPERS_CHECK

// A stream in memory: tmpfile() would need a writable /tmp, which TMPDIR
// does not move, and would fail there with a null stream.
inline std::FILE *memory_file()
{
    int fd = memfd_create("test", MFD_CLOEXEC);
    std::FILE *f = fd >= 0 ? fdopen(fd, "w+") : nullptr;
    if (!f) {
        fprintf(stderr, "cannot make a file in memory: %s\n", strerror(errno));
        abort();
    }
    return f;
}

// The tool in this process, as test_sum_check with these arguments, reading
// `in` as its standard input.
inline Outcome run_tool_on(std::vector<std::string> args, std::FILE *in)
{
    args.insert(args.begin(), "test_sum_check");
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::FILE *out = memory_file(), *err = memory_file();
    Outcome o;
    o.status = run_check_tool((int)args.size(), argv.data(), in, out, err);
    o.out = slurp(out);
    o.err = slurp(err);
    fclose(out);
    fclose(err);
    return o;
}

// The same with `input` on its standard input.
inline Outcome run_tool(std::vector<std::string> args, const std::string &input = "")
{
    std::FILE *in = memory_file();
    fwrite(input.data(), 1, input.size(), in);
    rewind(in);
    Outcome o = run_tool_on(std::move(args), in);
    fclose(in);
    return o;
}

// Whether the build at `path` is instrumented by a sanitizer, as the build's
// own program is under the sanitize preset: the tool declines to judge it.
inline bool built_with_a_sanitizer(const std::string &path)
{
    auto elf = sumcheck::read_elf_file(path);
    EXPECT_TRUE(elf.ok()) << path << ": " << elf.error;
    return elf.ok() && sumcheck::instrumented(elf.value);
}

#endif
