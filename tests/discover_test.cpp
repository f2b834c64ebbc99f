// How the suite finds its inputs (tests/discover.cmake), run by CMake in
// script mode on directories whose names file(GLOB) would read as patterns.
#include "run/child.h"
#include "discover_test_paths.h"
#include "helpers.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Prints what test_sum_glob found, relative to DIR, or what test_sum_listed
// refused; CMake's own error otherwise.
const char *const probe = R"(include("${MODULE}")
if(NAMES)
  test_sum_listed("${DIR}" "*.s" ${NAMES})
  message("listed")
else()
  test_sum_glob(found "${DIR}" "*.s")
  foreach(f IN LISTS found)
    file(RELATIVE_PATH rel "${DIR}" "${f}")
    message("found ${rel}")
  endforeach()
endif()
)";

struct Layout {
    const char *name;
    const char *dir;   // the directory searched, in the scratch directory
    const char *decoy; // a sibling that the unescaped pattern would match; "" for none
    // Listed in the order the probe prints them, because the test compares the whole output as one
    // string.
    std::vector<std::string> files;
};

// Without this overload GoogleTest would show a failing parameter as raw bytes.
void PrintTo(const Layout &l, std::ostream *os) { *os << l.name; }

// Each special name is a pattern that matches its decoy but not itself: "src [x]" read as a
// pattern is "src " and one x, so it finds "src x"; "[!a]" is any one character but a, so it finds
// "b". "a*b" and "a?b" match themselves too, so there the decoy would show up as an extra file.
const Layout layouts[] = {
    {"Plain", "shapes", "", {"a.s", "b.s"}},
    {"Brackets", "src [x]", "src x", {"a.s"}},
    {"NegatedBracket", "[!a]", "b", {"a.s"}},
    {"Star", "a*b", "aXYb", {"a.s"}},
    {"QuestionMark", "a?b", "acb", {"a.s"}},
    {"NonAsciiAndBlanks", "t\xc3\xabst \xc3\xbc  dir", "", {"a.s", "\xc3\xa9.s"}},
};

class Discovery : public testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        std::string error;
        root = scratch::make_dir("discover_test.", &error);
        ASSERT_NE(root, "") << error;
        ASSERT_EQ(scratch::write_file(root + "/probe.cmake", probe), "");
    }
    void TearDown() override { scratch::remove_tree(root); }
    // Creates one directory level under root and fills it with empty files, since only their names
    // matter. A directory that already exists fails the test, so a layout and its decoy need
    // different names.
    std::string make(const std::string &dir, const std::vector<std::string> &files)
    {
        std::string path = root + "/" + dir;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        for (auto &f : files)
            EXPECT_EQ(scratch::write_file(path + "/" + f, ""), "");
        return path;
    }
    // Leaving names empty keeps NAMES undefined in the script, which then takes the glob branch;
    // otherwise "a;b" arrives as a CMake list of two items.
    Finished probe_in(const std::string &dir, const std::string &names = "")
    {
        std::vector<std::string> argv{CMAKE, "-DMODULE=" + std::string(MODULE), "-DDIR=" + dir};
        if (!names.empty())
            argv.push_back("-DNAMES=" + names);
        // CMake needs every -D before -P, or the script would not see the variables.
        argv.insert(argv.end(), {"-P", root + "/probe.cmake"});
        Command c;
        c.argv = argv;
        c.timeout_ms = 60000;
        return run_command(c);
    }
};

// Discovery already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class GlobIn : public Discovery, public testing::WithParamInterface<Layout> {};

TEST_P(GlobIn, FindsExactlyTheDirectorysFiles)
{
    const Layout &l = GetParam();
    std::string dir = make(l.dir, l.files);
    if (*l.decoy)
        make(l.decoy, {"decoy.s"});
    Finished f = probe_in(dir);
    ASSERT_EQ(f.error, "") << f;
    EXPECT_EQ(f.status, 0) << f;
    std::string expected;
    for (auto &name : l.files)
        expected += "found " + name + "\n";
    // CMake's message() writes to standard error. Equality also rejects a decoy or any extra line.
    EXPECT_EQ(f.err, expected) << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobIn, testing::ValuesIn(layouts),
                         [](const testing::TestParamInfo<Layout> &i) { return std::string(i.param.name); });

TEST_F(Discovery, NothingFoundIsAnErrorNamingTheDirectory)
{
    std::string dir = make("src [x]", {"not_a_shape.txt"});
    // If the brackets were read as a pattern, decoy.s would be found and the script would succeed.
    make("src x", {"decoy.s"});
    Finished f = probe_in(dir);
    ASSERT_EQ(f.error, "") << f;
    EXPECT_NE(f.status, 0) << f;
    EXPECT_NE(f.err.find("no file matching *.s in " + dir), std::string::npos) << f;
}

struct Listing {
    const char *name;
    const char *names; // the list, ;-separated
    int status;
    const char *said;  // in CMake's output
};

void PrintTo(const Listing &l, std::ostream *os) { *os << l.name; }

// The directory holds a.s and b.s in each case, and the lists leave out the extension: "a" leaves
// b.s unlisted, while "a;b;c" names a c.s that does not exist.
const Listing listings[] = {
    {"Complete", "a;b", 0, "listed"},
    {"FileNotListed", "a", 1, "/b.s is in none of the lists"},
    {"ListedButMissing", "a;b;c", 1, "/c.s is listed in"},
};

class Listed : public Discovery, public testing::WithParamInterface<Listing> {};

TEST_P(Listed, MatchesTheDirectory)
{
    // Read as a pattern, this name would match "variants v" or "variants 2", not the directory
    // itself.
    std::string dir = make("variants [v2]", {"a.s", "b.s"});
    Finished f = probe_in(dir, GetParam().names);
    ASSERT_EQ(f.error, "") << f;
    EXPECT_EQ(f.status, GetParam().status) << f;
    EXPECT_NE(f.err.find(GetParam().said), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, Listed, testing::ValuesIn(listings),
                         [](const testing::TestParamInfo<Listing> &i) { return std::string(i.param.name); });

} // namespace
