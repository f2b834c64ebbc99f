#include "run/child.h"
#include "elf/elf_file.h"
#include "helpers.h"
#include "patterns.h"
#include "scratch.h"
#include "cli/tool.h"
#include "verdict/verdict.h"
#include "tool_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last line's form is what scripts read; the lines above only explain.
void expect_outcome(const Outcome &o, const std::string &name, int status, const std::string &kind = "")
{
    ASSERT_EQ(o.status, status) << o;
    const std::string prefix = "test_sum_check: " + name + ": ";
    if (status == 0) {
        // Sound with the run witnessed, or from the machine code alone with the reason.
        const char *sound = R"((sound, witnessed: Result .+)|(sound, from the machine code; the run was not witnessed: .+))";
        std::string last = last_line(o.out);
        ASSERT_EQ(last.compare(0, prefix.size(), prefix), 0) << o;
        EXPECT_TRUE(pattern_matches(last.substr(prefix.size()), sound)) << o;
        EXPECT_EQ(o.err, "") << o;
    } else if (status == 1) {
        std::string last = last_line(o.out);
        ASSERT_EQ(last.compare(0, prefix.size() + 10, prefix + "rejected: "), 0) << o;
        EXPECT_TRUE(pattern_matches(last.substr(prefix.size() + 10), "(.*, )?" + kind + "(, .*)?")) << "does not name " << kind << "\n" << o;
    } else {
        std::string last = last_line(o.err);
        ASSERT_EQ(last.compare(0, prefix.size() + 14, prefix + "cannot judge: "), 0) << o;
        EXPECT_GT(last.size(), prefix.size() + 14) << "says not why\n" << o;
        EXPECT_NE(last.find(kind), std::string::npos) << o;
        EXPECT_EQ(o.out.find(": sound"), std::string::npos) << o;
        EXPECT_EQ(o.out.find(": rejected"), std::string::npos) << o;
    }
}

// objdump's text of a build without the instruction bytes, as
// `objdump -d --no-show-raw-insn -w` prints it.
std::string objdump_of(const char *path)
{
    Command c;
    c.argv = {OBJDUMP, "-d", "--no-show-raw-insn", "-w", path};
    c.timeout_ms = 60000;
    Finished f = run_command(c);
    EXPECT_TRUE(f.error.empty() && f.status == 0 && !f.out.empty()) << "objdump on " << path << ": " << f.error << f.err;
    return f.out;
}

const char *const instrumented_code = "built with a sanitizer: the tool rightly declines to judge instrumented code";

// A directory of its own for the files a test makes.
class Scratch : public testing::Test {
  protected:
    std::string dir;
    std::vector<std::string> made;
    void SetUp() override
    {
        std::string error;
        dir = scratch::make_dir("tool_test.", &error);
        ASSERT_NE(dir, "") << error;
    }
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (remove(it->c_str()) != 0)
                rmdir(it->c_str());
        rmdir(dir.c_str());
    }
    std::string file(const std::string &name, const std::string &bytes)
    {
        std::string p = dir + "/" + name;
        std::string error = scratch::write_file(p, bytes);
        EXPECT_EQ(error, "");
        made.push_back(p);
        return p;
    }
};

// --- builds on this machine -------------------------------------------------

// The kinds an unoptimized build shows: one of them, whichever the compiler.
const char *const unoptimized = "(SumInMemory|StoreInTimedRegion)";

struct Build {
    const char *name;
    const char *path; // "": its compiler is not installed here
    int status;
    const char *kind; // in the last line: the kinds (a regex), or why it cannot judge
};

void PrintTo(const Build &b, std::ostream *os) { *os << b.name; }

const Build builds[] = {
    {"Program", PROGRAM, 0, ""},
    {"Optimized", OPTIMIZED, 0, ""},
    // g++ -O0 shows the sum kept in memory, clang++ -O0 the stores around it.
    {"Unoptimized", UNOPTIMIZED, 1, unoptimized},
    // No symbols: main is found from the entry point.
    {"StrippedGxx", STRIPPED_GXX, 0, ""},
    {"StrippedClangxx", STRIPPED_CLANGXX, 0, ""},
    // Faulty between the readings: an unnamed call elsewhere hides nothing.
    {"StrippedWithCoverageCounters", COVERAGE_STRIPPED, 1, "StoreInTimedRegion"},
    // No symbols, and the kernel an unnamed call: followed by its address.
    {"StrippedUnoptimized", UNOPTIMIZED_STRIPPED, 1, unoptimized},
    {"NotElf", "/etc/passwd", 2, ""},
    {"Missing", "/nonexistent/test_sum", 2, ""},
    {"Directory", "/", 2, ""},
};

class BuildHere : public testing::TestWithParam<Build> {};

TEST_P(BuildHere, GetsItsStatusAndLastLine)
{
    const Build &b = GetParam();
    if (!*b.path)
        GTEST_SKIP() << "no such compiler here";
    if (b.path == PROGRAM && built_with_a_sanitizer(PROGRAM))
        GTEST_SKIP() << instrumented_code;
    // The objdump configure found, which need not be the one on PATH.
    expect_outcome(run_tool({"--objdump", OBJDUMP, b.path}), b.path, b.status, b.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildHere, testing::ValuesIn(builds),
                         [](const testing::TestParamInfo<Build> &i) { return std::string(i.param.name); });

// --- files that are not a program to judge ----------------------------------

struct BadFile {
    const char *name;
    std::function<void(std::string &)> damage; // applied to the program's bytes
    const char *says = ""; // what the reason must name, where the user can act on it
};

void PrintTo(const BadFile &b, std::ostream *os) { *os << b.name; }

void put16(std::string &b, size_t at, unsigned v)
{
    b[at] = (char)(v & 0xff);
    b[at + 1] = (char)(v >> 8);
}

uint64_t get(const std::string &b, size_t at, int n)
{
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = v << 8 | (unsigned char)b[at + k];
    return v;
}

void put64(std::string &b, size_t at, uint64_t v)
{
    for (int k = 0; k < 8; ++k)
        b[at + k] = (char)(v >> 8 * k);
}

// The section headers intact, but the code they describe beyond the end of
// the file: objdump warns, prints what it can and still succeeds.
void move_code_past_the_end(std::string &b)
{
    uint64_t shoff = get(b, 40, 8), entsize = get(b, 58, 2), num = get(b, 60, 2);
    for (uint64_t k = 0; k < num; ++k) {
        size_t sh = (size_t)(shoff + k * entsize);
        if (get(b, sh + 8, 8) & 4) // executable
            put64(b, sh + 24, b.size() - 16);
    }
}

// Sections that lie within the file, but far more code than this program's:
// its disassembly would run to hundreds of MB.
void grow_code(std::string &b)
{
    uint64_t shoff = get(b, 40, 8), entsize = get(b, 58, 2), num = get(b, 60, 2);
    const uint64_t size = 20u << 20;
    for (uint64_t k = 0; k < num; ++k) {
        size_t sh = (size_t)(shoff + k * entsize);
        if (get(b, sh + 8, 8) & 4) {
            put64(b, sh + 32, size);
            b.resize(std::max(b.size(), (size_t)(get(b, sh + 24, 8) + size)));
        }
    }
}

const BadFile bad_files[] = {
    {"Empty", [](std::string &b) { b.clear(); }},
    {"Text", [](std::string &b) { b = "root:x:0:0:root:/root:/bin/bash\n"; }},
    {"ShortMagic", [](std::string &b) { b.resize(3); }},
    {"HeaderCutShort", [](std::string &b) { b.resize(40); }},
    {"HeaderOnly", [](std::string &b) { b.resize(64); }},
    {"FirstHalf", [](std::string &b) { b.resize(b.size() / 2); }},
    {"LastByteMissing", [](std::string &b) { b.pop_back(); }},
    {"CodePastTheEnd", move_code_past_the_end},
    {"FarMoreCodeThanThisProgram", grow_code},
    {"ThirtyTwoBit", [](std::string &b) { b[4] = 1; }, "a 32-bit ELF file for the x32 ABI, not an x86-64 program"},
    {"ThirtyTwoBitArm",
     [](std::string &b) {
         b[4] = 1;
         put16(b, 18, 40);
     },
     "a 32-bit ELF file for ARM, not an x86-64 program"},
    {"BigEndian", [](std::string &b) { b[5] = 2; }, "a big-endian ELF file"},
    // The machine is read in the file's own byte order.
    {"BigEndianPowerPC",
     [](std::string &b) {
         b[5] = 2;
         b[18] = 0;
         b[19] = 21;
     },
     "a big-endian ELF file for 64-bit PowerPC, not an x86-64 program"},
    {"OtherMachine", [](std::string &b) { put16(b, 18, 183); }, "an ELF file for AArch64, not an x86-64 program"},
    {"UnknownMachine", [](std::string &b) { put16(b, 18, 4242); }, "for an unknown machine (e_machine 4242)"},
    {"ObjectFile", [](std::string &b) { put16(b, 16, 1); }},
    {"CoreDump", [](std::string &b) { put16(b, 16, 4); }},
    {"SharedLibraryWithoutEntry", [](std::string &b) {
         put16(b, 16, 3);
         for (int k = 24; k < 32; ++k)
             b[k] = 0;
     }},
};

class NotAProgram : public Scratch, public testing::WithParamInterface<BadFile> {};

TEST_P(NotAProgram, CannotBeJudged)
{
    std::string bytes = read_all(PROGRAM);
    ASSERT_GT(bytes.size(), 64u);
    GetParam().damage(bytes);
    std::string path = file("damaged", bytes);
    // Refused from the header, before objdump could print what it can of it.
    unsigned long entry = 0;
    EXPECT_NE(elf_problem(path, &entry), "");
    expect_outcome(run_tool({path}), path, 2, GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotAProgram, testing::ValuesIn(bad_files),
                         [](const testing::TestParamInfo<BadFile> &i) { return std::string(i.param.name); });

// --- objdump text -----------------------------------------------------------

const char *const one_reading = "0000000000001000 <main>:\n"
                                "    1000:\tcall   1f00 <clock@plt>\n"
                                "    1005:\txor    %eax,%eax\n"
                                "    1007:\tret\n";

struct Text {
    const char *name;
    std::function<std::string()> text;
    int status;
    const char *kind = "";
};

void PrintTo(const Text &t, std::ostream *os) { *os << t.name; }

// Text without the instruction bytes shows how objdump spelled each
// instruction, not what runs: whatever the build, it cannot be judged, and
// the reason gives the command that prints the bytes. Text with them is
// judged as its binary (disassembly_text_test).
const char *const give_bytes = "no instruction bytes (objdump --no-show-raw-insn); give the output of objdump -d -w";
const Text texts[] = {
    {"Optimized", [] { return objdump_of(OPTIMIZED); }, 2, give_bytes},
    // A build the machine code would reject is not rejected from such text.
    {"Unoptimized", [] { return objdump_of(UNOPTIMIZED); }, 2, give_bytes},
    {"StrippedGxx", [] { return *STRIPPED_GXX ? objdump_of(STRIPPED_GXX) : ""; }, 2, give_bytes},
    {"OneReading", [] { return one_reading; }, 2, give_bytes},
    // The same three bytes pasted on every line, which the addresses cannot hold.
    {"BytesThatOverlapTheNextAddress", [] {
         return pattern_replaced(objdump_of(OPTIMIZED), "\n +[0-9a-f]+:\t", "$&48 89 c7 \t");
     }, 2, "an address below the code before it"},
    {"NoInstructions", [] { return "hello\nworld\n"; }, 2, "no instructions"},
    {"Blank", [] { return "\n \n"; }, 2, "no text"},
    {"OtherArchitecture", [] { return std::string("\nx:     file format elf64-littleaarch64\n\n") + one_reading; }, 2,
     "elf64-littleaarch64"},
};

class Disassembly : public Scratch, public testing::WithParamInterface<Text> {};

TEST_P(Disassembly, FromAFileAndFromStandardInput)
{
    const Text &t = GetParam();
    std::string text = t.text();
    if (text.empty())
        GTEST_SKIP() << "no such compiler here";
    std::string path = file("text", text);
    expect_outcome(run_tool({"--disassembly", path}), path, t.status, t.kind);
    expect_outcome(run_tool({"--disassembly", "-"}, text), "standard input", t.status, t.kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, Disassembly, testing::ValuesIn(texts),
                         [](const testing::TestParamInfo<Text> &i) { return std::string(i.param.name); });

using DisassemblyFile = Scratch;

TEST_F(DisassemblyFile, MissingEmptyOrADirectoryCannotBeJudged)
{
    for (std::string path : {dir + "/missing", file("empty", ""), dir})
        expect_outcome(run_tool({"--disassembly", path}), path, 2);
}

TEST_F(DisassemblyFile, FarLargerThanThisProgramsIsRefusedUnread)
{
    std::string path = file("huge", "");
    // Sparse: the size is there, the bytes are not.
    ASSERT_EQ(truncate(path.c_str(), 300l << 20), 0);
    expect_outcome(run_tool({"--disassembly", path}), path, 2, " MB");
}

TEST(StandardInput, FarLargerThanThisProgramsIsRefused)
{
    std::FILE *in = memory_file();
    // Sparse: the size is there, the bytes are not.
    ASSERT_EQ(ftruncate(fileno(in), 65l << 20), 0);
    Outcome o = run_tool_on({"--disassembly", "-"}, in);
    fclose(in);
    // For its size, not for what a part of it would have shown.
    expect_outcome(o, "standard input", 2, " MB");
}

// --- the command line and the disassembler ----------------------------------

struct Usage {
    const char *name;
    std::vector<std::string> args;
};

void PrintTo(const Usage &u, std::ostream *os) { *os << u.name; }

const Usage usages[] = {
    {"UnknownOption", {"--bogus", PROGRAM}},
    {"TwoBinaries", {PROGRAM, PROGRAM}},
    {"BinaryAndDisassembly", {PROGRAM, "--disassembly", "-"}},
    {"DisassemblyWithoutFile", {"--disassembly"}},
    {"ObjdumpWithoutPath", {PROGRAM, "--objdump"}},
    {"EmptyObjdump", {"--objdump=", PROGRAM}},
    {"TimeoutWithoutSeconds", {PROGRAM, "--timeout"}},
    {"TimeoutNotANumber", {"--timeout", "soon", PROGRAM}},
    {"TimeoutOfZero", {"--timeout=0", PROGRAM}},
    {"LoopWithoutBinary", {"--loop"}},
    {"LoopAndABinary", {"--loop", PROGRAM, PROGRAM}},
    {"FunctionWithoutLoop", {"--function", "_Z4sum2mPKd", PROGRAM}},
};

class CommandLine : public testing::TestWithParam<Usage> {};

TEST_P(CommandLine, IsRefusedWithTheUsage)
{
    Outcome o = run_tool(GetParam().args);
    EXPECT_EQ(o.status, 2) << o;
    EXPECT_NE(o.err.find("usage: test_sum_check"), std::string::npos) << o;
    EXPECT_EQ(o.out, "") << o;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(usages),
                         [](const testing::TestParamInfo<Usage> &i) { return std::string(i.param.name); });

// What bench/compilers reads: the loop's lines on standard output alone. The
// fixture, not the build's own program, which a sanitizer build instruments.
TEST(Loop, PrintsTheTimedLoopAndNothingElse)
{
    Outcome o = run_tool({"--loop", OPTIMIZED});
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_EQ(o.err, "") << o;
    EXPECT_NE(o.out.find("jnz loop+0\ncarried in0="), std::string::npos) << o;
}

TEST(Help, GoesToStandardOutputWithStatusZero)
{
    Outcome o = run_tool({"--help"});
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_NE(o.out.find("usage: test_sum_check"), std::string::npos) << o;
    EXPECT_NE(o.out.find("Exit status"), std::string::npos) << o;
}

TEST(Version, IsTheProjectsOnStandardOutput)
{
    Outcome o = run_tool({"--version"});
    EXPECT_EQ(o.status, 0) << o;
    EXPECT_EQ(o.out, std::string("test_sum_check ") + PROJECT_VERSION + "\n") << o;
    EXPECT_EQ(o.err, "") << o;
}

// A build is judged from its bytes: the disassembler named, missing or
// failing changes nothing.
TEST(Objdump, NotNeededToJudgeABinary)
{
    for (const char *tool : {OBJDUMP, "/nonexistent/objdump", "/bin/false"})
        expect_outcome(run_tool({"--objdump", tool, OPTIMIZED}), OPTIMIZED, 0);
    const char *old = getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", "/nonexistent", 1);
    Outcome o = run_tool({OPTIMIZED});
    setenv("PATH", saved.c_str(), 1);
    expect_outcome(o, OPTIMIZED, 0);
}

} // namespace
