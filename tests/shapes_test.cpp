// Disassembly shapes kept as files in tests/shapes/: objdump text with a
// header that names the exact set of problems the check must report for it.
#include "timed_region.h"
#include "shape_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Kinds by the names problem_name() gives them, so that a kind is known here
// as soon as the check names it; past the last kind the name is "?".
const std::map<std::string, Problem> &kinds_by_name()
{
    static const std::map<std::string, Problem> kinds = [] {
        std::map<std::string, Problem> m;
        for (int k = 0;; ++k) {
            Problem p = static_cast<Problem>(k);
            std::string n = problem_name(p);
            if (n == "?")
                break;
            m[n] = p;
        }
        return m;
    }();
    return kinds;
}

std::string spell(const std::set<Problem> &kinds)
{
    if (kinds.empty())
        return "sound";
    std::string s;
    for (Problem p : kinds)
        s += (s.empty() ? "" : " ") + std::string(problem_name(p));
    return s;
}

// What a shape file holds: the kinds its header expects and the objdump text
// after the header, or why the header cannot be used.
struct Shape {
    std::set<Problem> kinds; // empty: sound, no problem at all
    std::string code;
    std::string error; // empty when the header is usable
    bool described = false; // a comment line says what the shape is
};

const char *const blanks = " \t";

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Whether a header line is the expectation, and if so what follows "expect:"
// (a comment that mentions "expect:" later in the line is not one).
bool expectation(const std::string &line, std::string *rest)
{
    size_t b = line.find_first_not_of(blanks, 1);
    static const std::string key = "expect:";
    if (b == std::string::npos || line.compare(b, key.size(), key) != 0)
        return false;
    *rest = line.substr(b + key.size());
    return true;
}

Shape read_shape(const std::string &text)
{
    Shape s;
    std::istringstream in(text);
    std::vector<std::string> found; // the text of each expect line
    std::string line;
    bool header = true;
    int number = 0, late_number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A file saved with CRLF endings is the same text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string rest;
        if (header && (line.empty() || line[0] != '#'))
            header = false;
        if (header) {
            if (expectation(line, &rest))
                found.push_back(rest);
            else if (line.find_first_not_of(blanks, 1) != std::string::npos)
                s.described = true;
            continue;
        }
        if (!line.empty() && line[0] == '#' && expectation(line, &rest) && !late_number)
            late_number = number;
        s.code += line + "\n";
    }
    if (found.empty()) {
        s.error = "no `# expect:` line in the header";
        if (late_number)
            s.error += " (the one at line " + std::to_string(late_number) +
                       " comes after it: the header ends at the first line that does not start with #)";
        return s;
    }
    if (found.size() > 1) {
        s.error = std::to_string(found.size()) + " `# expect:` lines: write one, with every kind on it";
        return s;
    }
    std::vector<std::string> named = words(found[0]);
    if (named.empty()) {
        s.error = "`# expect:` names nothing: write `sound` or the kinds the check must report";
        return s;
    }
    if (named.size() > 1 && std::find(named.begin(), named.end(), "sound") != named.end()) {
        s.error = "`sound` beside kinds: a sound shape gives no problem at all";
        return s;
    }
    if (named[0] == "sound")
        return s;
    for (const std::string &w : named) {
        auto k = kinds_by_name().find(w);
        if (k == kinds_by_name().end()) {
            s.error = "unknown kind `" + w + "`; the kinds are:";
            for (auto &n : kinds_by_name())
                s.error += " " + n.first;
            return s;
        }
        s.kinds.insert(k->second);
    }
    return s;
}

// One test for each file: named by the file's name without ".s", with every
// character a test name cannot hold made "_".
const std::size_t max_shape_name = 51;

struct ShapeFile {
    std::string name, path;
    std::string error; // why the file cannot be a test; empty when it can
};

void PrintTo(const ShapeFile &f, std::ostream *os) { *os << f.path; }

std::vector<ShapeFile> shape_cases(const std::vector<std::string> &paths)
{
    std::vector<ShapeFile> out;
    std::map<std::string, std::string> taken; // test name -> its file
    for (const std::string &path : paths) {
        ShapeFile f;
        f.path = path;
        std::string base = path.substr(path.find_last_of('/') + 1);
        bool dot_s = base.size() > 2 && base.compare(base.size() - 2, 2, ".s") == 0;
        if (dot_s)
            base.resize(base.size() - 2);
        else
            f.error = "not a shape file: a shape's file name ends in .s";
        for (char &c : base)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        f.name = base;
        // With the suite's prefix, a longer name no longer fits 100 columns,
        // and CTest names must stay short enough to read and to -R.
        if (f.name.size() > max_shape_name)
            f.error = "its name is " + std::to_string(f.name.size()) + " characters long; at most " +
                      std::to_string(max_shape_name) + " keep its test name readable: shorten it";
        auto other = taken.find(f.name);
        if (other != taken.end()) {
            f.error = "its test name " + f.name + " is also that of " + other->second + ": rename one";
            f.name += "_" + std::to_string(out.size());
        }
        taken[f.name] = path;
        out.push_back(f);
    }
    return out;
}

std::vector<std::string> found_files()
{
    std::vector<std::string> paths;
    for (const char *const *p = shape_files; *p; ++p)
        paths.push_back(*p);
    return paths;
}

class Shapes : public testing::TestWithParam<ShapeFile> {};

TEST_P(Shapes, GiveExactlyTheKindsTheirHeaderNames)
{
    const ShapeFile &f = GetParam();
    if (!f.error.empty())
        FAIL() << f.path << ": " << f.error;
    std::ifstream in(f.path, std::ios::binary);
    if (!in)
        FAIL() << "cannot read " << f.path;
    std::ostringstream text;
    text << in.rdbuf();
    Shape s = read_shape(text.str());
    if (!s.error.empty())
        FAIL() << f.path << ": " << s.error;
    if (!s.described)
        FAIL() << f.path << ": the header says nothing of what the shape is: add a comment line above `# expect:`";

    Verdict v = check_timed_region(s.code);
    std::set<Problem> reported;
    for (const Verdict::Entry &e : v.problems)
        reported.insert(e.kind);
    EXPECT_EQ(spell(s.kinds), spell(reported)) << f.path << "\n  expected: " << spell(s.kinds)
                                               << "\n  reported: " << spell(reported) << "\n"
                                               << v.report();
}

INSTANTIATE_TEST_SUITE_P(Files, Shapes, testing::ValuesIn(shape_cases(found_files())),
                         [](const testing::TestParamInfo<ShapeFile> &i) { return i.param.name; });

// The reader of the header, on small texts: a header it misreads would make a
// shape pass whatever the check says.
struct HeaderCase {
    const char *name;
    const char *text;
    const char *kinds; // as spell() writes them; nullptr: the header is refused
};

void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

const HeaderCase header_cases[] = {
    {"EmptyFile", "", nullptr},
    {"NoExpectLine", "# what it is\n0000000000001000 <main>:\n", nullptr},
    {"NearMissSpelling", "# expected: sound\n", nullptr},
    {"CommentMentioningExpect", "# we expect: NoKernel here\n", nullptr},
    {"ExpectLineAfterTheHeader", "# what it is\n\n# expect: sound\n", nullptr},
    {"UnknownKind", "# expect: FusedMultiplyAdd NoSuchKind\n", nullptr},
    {"KindInTheWrongCase", "# expect: fusedmultiplyadd\n", nullptr},
    {"NothingExpected", "# expect:   \n", nullptr},
    {"SoundBesideAKind", "# expect: sound NoKernel\n", nullptr},
    {"TwoExpectLines", "# expect: NoKernel\n# expect: ClockReadings\n", nullptr},
    {"SoundWithTrailingBlanks", "# expect: sound \t \n", "sound"},
    {"SoundWithoutABlankAfterTheHash", "#expect:sound\n", "sound"},
    {"KindsSeparatedByTabsAndBlanks", "# expect:\tVectorLanes  SecondAccumulator\t\n", "VectorLanes SecondAccumulator"},
    {"ExpectLineAmongComments", "# what it is\n# expect: NoKernel\n# why\n", "NoKernel"},
    {"CrlfLineEndings", "# what it is\r\n# expect: NoKernel\r\n", "NoKernel"},
    {"FirstAndLastKinds", "# expect: NotUnderstood SecondMemoryStream\n", "NotUnderstood SecondMemoryStream"},
};

class ShapeHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(ShapeHeader, IsReadOrRefused)
{
    const HeaderCase &c = GetParam();
    Shape s = read_shape(c.text);
    if (!c.kinds) {
        EXPECT_FALSE(s.error.empty()) << "accepted, expecting " << spell(s.kinds);
        return;
    }
    ASSERT_TRUE(s.error.empty()) << s.error;
    EXPECT_EQ(c.kinds, spell(s.kinds));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeHeader, testing::ValuesIn(header_cases),
                         [](const testing::TestParamInfo<HeaderCase> &i) { return std::string(i.param.name); });

TEST(ShapeHeader, EndsAtTheFirstLineThatIsNotAComment)
{
    Shape s = read_shape("# a shape\n# expect: NoKernel\n0000000000001000 <main>:\r\n    1000:\tret\n");
    EXPECT_EQ("0000000000001000 <main>:\n    1000:\tret\n", s.code);
}

TEST(ShapeHeader, SaysWhatTheShapeIsOnlyInAComment)
{
    EXPECT_TRUE(read_shape("# g++ -O2, as built\n# expect: sound\n").described);
    EXPECT_FALSE(read_shape("# expect: sound\n").described);
    EXPECT_FALSE(read_shape("#\n#  \t\n# expect: sound\n").described);
}

// The test names made from file names, and the files that cannot be tests.
struct NameCase {
    const char *name;
    std::vector<std::string> paths;
    std::vector<std::string> names; // the tests they give
    std::vector<bool> refused;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

const NameCase name_cases[] = {
    {"DashesAndDotsBecomeUnderscores", {"/src/tests/shapes/gcc-12.O2.s"}, {"gcc_12_O2"}, {false}},
    {"NotEndingInDotS", {"/src/shapes/notes.txt", "/src/shapes/main.S"}, {"notes_txt", "main_S"}, {true, true}},
    {"TwoFilesOneName", {"/src/shapes/a-b.s", "/src/shapes/a_b.s"}, {"a_b", "a_b_1"}, {false, true}},
    {"FiftyOneCharactersAndOneMore",
     {"/s/" + std::string(51, 'x') + ".s", "/s/" + std::string(52, 'y') + ".s"},
     {std::string(51, 'x'), std::string(52, 'y')},
     {false, true}},
};

class ShapeTestName : public testing::TestWithParam<NameCase> {};

TEST_P(ShapeTestName, IsTheFileNameOrTheFileIsRefused)
{
    const NameCase &c = GetParam();
    std::vector<ShapeFile> files = shape_cases(c.paths);
    ASSERT_EQ(c.paths.size(), files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        EXPECT_EQ(c.names[k], files[k].name);
        EXPECT_EQ(c.refused[k], !files[k].error.empty()) << files[k].path << ": " << files[k].error;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeTestName, testing::ValuesIn(name_cases),
                         [](const testing::TestParamInfo<NameCase> &i) { return std::string(i.param.name); });

} // namespace
