// The tests' scratch directories and files: when TMPDIR is missing or
// unwritable, or the disk is full, the failure names the path and the cause.
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// TEST_TMPDIR and TMPDIR as they were, put back when dropped.
class Environment {
public:
    Environment()
    {
        for (int k = 0; k < 2; ++k) {
            // The value is copied into a string because setenv and unsetenv may invalidate the
            // pointer getenv returned. had keeps an unset variable apart from one set to "", since
            // the destructor must unset the first and set the second.
            const char *v = getenv(names[k]);
            had[k] = v != nullptr;
            old[k] = v ? v : "";
        }
    }
    ~Environment()
    {
        for (int k = 0; k < 2; ++k)
            if (had[k])
                setenv(names[k], old[k].c_str(), 1);
            else
                unsetenv(names[k]);
    }

private:
    const char *names[2] = {"TEST_TMPDIR", "TMPDIR"};
    bool had[2];
    std::string old[2];
};

struct BadBase {
    const char *name;
    std::function<std::string(const std::string &root)> make; // TMPDIR, made under root
    // The strerror text expected right after the described base, so it depends on errno surviving
    // until make_dir builds its message.
    const char *cause;
};

void PrintTo(const BadBase &b, std::ostream *os) { *os << b.name; }

const BadBase bad_bases[] = {
    {"Missing", [](const std::string &root) { return root + "/missing"; }, "No such file or directory"},
    {"AFile",
     [](const std::string &root) {
         std::string f = root + "/file";
         EXPECT_EQ(scratch::write_file(f, ""), "");
         return f;
     },
     "Not a directory"},
    {"ReadOnly",
     [](const std::string &root) {
         std::string d = root + "/read-only";
         EXPECT_EQ(mkdir(d.c_str(), 0555), 0);
         return d;
     },
     "Permission denied"},
};

class Scratch : public testing::TestWithParam<BadBase> {};

TEST_P(Scratch, DirectoryUnderABadTmpdirNamesItAndTheCause)
{
    std::string error;
    std::string root = scratch::make_dir("scratch_test.", &error);
    ASSERT_NE(root, "") << error;
    std::string base = GetParam().make(root);
    std::string made;
    {
        // The inner scope puts the environment back before any check can leave the test. The root
        // above is made before TMPDIR is changed, so it still lands in a usable place.
        Environment saved;
        // base_described() looks at TEST_TMPDIR first, so leaving it set would make the message
        // name the wrong variable.
        unsetenv("TEST_TMPDIR");
        setenv("TMPDIR", base.c_str(), 1);
        made = scratch::make_dir("x.", &error);
    }
    // Removed before the checks so that a failing or skipped case leaves nothing behind. A
    // directory made against expectation lies under root and goes too.
    scratch::remove_tree(root);
    if (!made.empty() && geteuid() == 0)
        GTEST_SKIP() << "root writes into " << base << " all the same";
    EXPECT_EQ(made, "");
    EXPECT_NE(error.find("under TMPDIR=" + base + ": " + GetParam().cause), std::string::npos) << error;
    EXPECT_NE(error.find(base + "/x."), std::string::npos) << "the path is not named: " << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, Scratch, testing::ValuesIn(bad_bases),
                         [](const testing::TestParamInfo<BadBase> &i) { return std::string(i.param.name); });

TEST(ScratchFile, AFullDiskIsReportedAsSuch)
{
    // On Linux every write to /dev/full fails with ENOSPC, though opening it succeeds, so the
    // failure comes from the write or the flush.
    std::string error = scratch::write_file("/dev/full", std::string(100000, 'x'));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

} // namespace
