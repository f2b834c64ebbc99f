// Scratch directories and files for the tests, with failures that name the
// path and, for a directory, where its parent came from: a test run with a
// missing or read-only TMPDIR should say so, not just that mkdtemp failed.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ftw.h>
#include <stdlib.h>

namespace scratch {

// Where GoogleTest's TempDir() came from, in words.
inline std::string base_described()
{
    for (const char *name : {"TEST_TMPDIR", "TMPDIR"}) {
        const char *v = getenv(name);
        if (v && *v)
            return std::string(name) + "=" + v;
    }
    return "/tmp (TEST_TMPDIR and TMPDIR unset)";
}

// A new directory under TempDir(); "" and *error when it cannot be made.
inline std::string make_dir(const std::string &prefix, std::string *error)
{
    std::string t = testing::TempDir() + prefix + "XXXXXX";
    if (mkdtemp(&t[0]))
        return t;
    int e = errno;
    *error = "cannot make a scratch directory " + t + " under " + base_described() + ": " + strerror(e) +
             "; set TMPDIR to a writable directory";
    return "";
}

// Writes bytes to path, whole; "" or what went wrong, a full disk included.
inline std::string write_file(const std::string &path, const std::string &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return "cannot create " + path + ": " + strerror(errno);
    bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    int e = errno;
    bool closed = std::fclose(f) == 0;
    if (!wrote || !closed)
        return "cannot write " + path + ": " + strerror(wrote ? errno : e);
    return "";
}

// Removes path and everything under it, without following symbolic links.
inline void remove_tree(const std::string &path)
{
    if (path.empty())
        return;
    nftw(
        path.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) {
            ::remove(p); // what cannot go is left for the system's cleaning of TMPDIR
            return 0;
        },
        16,
        FTW_DEPTH | FTW_PHYS);
}

} // namespace scratch
