// Objdump text with the instruction bytes, read into the image a binary
// gives: every build the model test judges from its file must give the same
// verdict from its text, in each form objdump prints it, and text that
// cannot be read must say why.
#include "run/child.h"
#include "helpers.h"
#include "elf/objdump_text.h"
#include "verdict/verdict.h"
#include "disassembly_text_test_paths.h"
#include "rewrite_builds.h"
#include "cli/tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace sumcheck;

namespace {

std::string objdump(std::vector<std::string> args, const std::string &path)
{
    Command c;
    c.argv = {OBJDUMP};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.argv.push_back(path);
    c.timeout_ms = 60000;
    Finished f = run_command(c);
    EXPECT_TRUE(f.error.empty() && f.status == 0) << "objdump on " << path << ": " << f.error << f.err;
    return f.out;
}

// The verdict as the tests compare it: the kinds, or the reason for none.
std::string verdict(Result<Elf> elf)
{
    if (!elf.ok())
        return "error: " + elf.error;
    auto program = Program::from_elf(std::move(elf.value));
    if (!program.ok())
        return "error: " + program.error;
    auto run = run_timed_region(program.value);
    if (!run.ok())
        return "error: " + run.error;
    std::string s = run.value.started ? "started" : "never started";
    for (Problem p : judge(run.value).kinds)
        s += std::string(" ") + problem_name(p);
    return s;
}

std::string from_text(const std::string &text) { return verdict(read_objdump_text(text.data(), text.size())); }

// The forms of objdump's output that carry the bytes: one line per
// instruction, wrapped at seven bytes a line as it prints by default,
// followed by the dynamic relocations, and with demangled names or Intel
// syntax, which change nothing but the text around the bytes.
struct Form {
    const char *name;
    std::vector<std::string> options;
    bool relocations;
};
const Form forms[] = {{"-d -w", {"-d", "-w"}, false},
                      {"-d", {"-d"}, false},
                      {"-d -w, then -R", {"-d", "-w"}, true},
                      {"-d -w -C", {"-d", "-w", "-C"}, false},
                      {"-d -w -M intel", {"-d", "-w", "-M", "intel"}, false}};

// Without the relocations, a GOT slot is named only where an instruction
// addresses it itself. clang's large code model reaches clock's and rand's
// slots from a GOT base in a register, so objdump names neither.
struct Unnamed {
    const char *source, *compiler, *verdict;
} const unnamed_slots[] = {{"code_model_large.cpp", "clang++", "never started NotUnderstood"}};

std::string text_verdict_without_relocations(const std::string &source, const std::string &compiler,
                                             const std::string &binary)
{
    for (const auto &u : unnamed_slots)
        if (source.size() >= std::string(u.source).size() &&
            source.compare(source.size() - std::string(u.source).size(), std::string::npos, u.source) == 0 &&
            compiler == u.compiler)
            return u.verdict;
    return binary;
}

// The text holds no data sections: it shows no constructors to run (an
// import that starts other work, called only from one, cannot be judged),
// and no initial data (a count or a kernel's pointer read from a global is
// not known); a constructor's extra draw is not seen at all, which the
// verdict's "read from the text" line says. Nor does it hold the fill's
// divisor, a constant in read-only data: the samples are not known from the
// text, so a fill that stores other values or stores them elsewhere is not
// seen either (rand()'s results stored undivided still are), which that line
// says too (g++ loads the constant written over x[3] from there as well); a
// fill that leaves a gap stores one double fewer, and
// without the samples no array is known at all. The report's format and the
// constant its mean is divided or multiplied by are data too: neither is
// judged from the text. Nor is which stream g++'s code hands fwrite, fputs,
// fprintf, fputc or their kin: it reads stdout from the program's copy of
// the variable, which only the file's dynamic symbols and relocations name.
const Unnamed unseen_constructors[] = {{"thread_from_a_constructor.cpp", "g++", "started NotUnderstood"},
                                       {"thread_from_a_constructor.cpp", "clang++", "started NotUnderstood"},
                                       {"count_from_a_global.cpp", "g++", "started NotUnderstood"},
                                       {"count_from_a_global.cpp", "clang++", "started NotUnderstood"},
                                       {"kernel_through_a_function_pointer.cpp", "g++", "started NotUnderstood"},
                                       {"kernel_through_a_function_pointer.cpp", "clang++", "started NotUnderstood"},
                                       {"extra_draw_in_a_constructor.cpp", "g++", "started"},
                                       {"extra_draw_in_a_constructor.cpp", "clang++", "started"},
                                       {"constructor_patches_the_kernel_by_the_system_call.cpp", "g++", "started"},
                                       {"constructor_patches_the_kernel_by_the_system_call.cpp", "clang++", "started"},
                                       {"extra_draw_before_the_fill.cpp", "g++", "started SamplesNotUnseeded"},
                                       {"extra_draw_before_the_fill.cpp", "clang++", "started SamplesNotUnseeded"},
                                       {"fill_by_another_divisor.cpp", "g++", "started"},
                                       {"fill_by_another_divisor.cpp", "clang++", "started"},
                                       {"fill_by_the_reciprocal.cpp", "g++", "started"},
                                       {"fill_by_the_reciprocal.cpp", "clang++", "started"},
                                       {"fill_descending.cpp", "g++", "started"},
                                       {"fill_descending.cpp", "clang++", "started"},
                                       {"fill_scaled_samples.cpp", "g++", "started"},
                                       {"fill_scaled_samples.cpp", "clang++", "started"},
                                       {"fill_overwritten_after.cpp", "g++", "started"},
                                       {"fill_with_a_gap.cpp", "g++", "started NotUnderstood"},
                                       {"fill_with_a_gap.cpp", "clang++", "started NotUnderstood"},
                                       {"report_format_from_writable_data.cpp", "g++", "started"},
                                       {"report_format_from_writable_data.cpp", "clang++", "started"},
                                       {"report_in_another_format.cpp", "g++", "started"},
                                       {"report_in_another_format.cpp", "clang++", "started"},
                                       {"report_mean_by_the_reciprocal.cpp", "g++", "started"},
                                       {"report_mean_by_the_reciprocal.cpp", "clang++", "started"},
                                       {"report_and_a_line_by_fwrite.cpp", "g++", "started"},
                                       {"report_and_a_line_by_fputs.cpp", "g++", "started"},
                                       {"report_then_fprintf_to_standard_output.cpp", "g++", "started"},
                                       {"report_then_fputc_to_standard_output.cpp", "g++", "started"},
                                       {"report_then_putc_to_standard_output.cpp", "g++", "started"},
                                       {"report_then_fputs_unlocked_to_standard_output.cpp", "g++", "started"},
                                       // Nor the exit-time functions (.fini_array is data, and a
                                       // static object's destructor is registered by a constructor),
                                       // g++'s stream for a close (its copy of stdout is data), or an entry point other
                                       // than _start (objdump -f would print it).
                                       {"destructor_prints_a_line.cpp", "g++", "started"},
                                       {"destructor_prints_a_line.cpp", "clang++", "started"},
                                       {"destructor_puts_a_line.cpp", "g++", "started"},
                                       {"destructor_puts_a_line.cpp", "clang++", "started"},
                                       {"destructor_writes_to_descriptor_1.cpp", "g++", "started"},
                                       {"destructor_writes_to_descriptor_1.cpp", "clang++", "started"},
                                       {"static_destructor_prints_a_line.cpp", "g++", "started"},
                                       {"static_destructor_prints_a_line.cpp", "clang++", "started"},
                                       {"report_closes_standard_error.cpp", "g++", "started"},
                                       {"entry_seeds_before_the_start_code.cpp", "g++", "started"},
                                       {"entry_seeds_before_the_start_code.cpp", "clang++", "started"},
                                       {"entry_calls_an_import_before_the_start_code.cpp", "g++", "started"},
                                       {"entry_calls_an_import_before_the_start_code.cpp", "clang++", "started"},
                                       {"entry_hands_over_an_init_that_draws.cpp", "g++", "started"},
                                       {"entry_hands_over_an_init_that_draws.cpp", "clang++", "started"},
                                       {"destructor_calls_through_a_pointer_it_lost.cpp", "g++", "started"},
                                       {"destructor_calls_through_a_pointer_it_lost.cpp", "clang++", "started"},
                                       {"report_then_fputs_to_standard_output.cpp", "g++", "started"},
                                       {"report_closes_standard_output_replaced.cpp", "g++", "started"},
                                       {"report_then_exit_and_a_destructor_that_prints.cpp", "g++", "started"},
                                       {"report_then_exit_and_a_destructor_that_prints.cpp", "clang++", "started"}};

std::string text_verdict(const std::string &source, const std::string &compiler, const std::string &binary)
{
    for (const auto &u : unseen_constructors)
        if (source.size() >= std::string(u.source).size() &&
            source.compare(source.size() - std::string(u.source).size(), std::string::npos, u.source) == 0 &&
            compiler == u.compiler)
            return u.verdict;
    return binary;
}

TEST(DisassemblyText, EveryBuildGivesTheVerdictOfItsBinaryInEachForm)
{
    struct Build {
        std::string path, source, compiler;
    };
    std::vector<Build> builds = {{PROGRAM, "the program", ""}};
    for (const RewriteBuild *b = rewrite_builds; b->source; ++b)
        builds.push_back({b->path, b->source, b->compiler});
    for (const auto &b : builds) {
        std::string binary = verdict(read_elf_file(b.path));
        for (const auto &form : forms) {
            std::string text = objdump(form.options, b.path);
            if (form.relocations)
                text += objdump({"-R"}, b.path);
            std::string want = text_verdict(b.source, b.compiler,
                                            form.relocations ? binary : text_verdict_without_relocations(b.source, b.compiler, binary));
            EXPECT_EQ(from_text(text), want) << b.source << " " << b.compiler << ", objdump " << form.name;
        }
    }
}

TEST(DisassemblyText, TheProgramIsOneSoundChain)
{
    if (built_with_a_sanitizer(PROGRAM))
        GTEST_SKIP() << "the program is built with a sanitizer: instrumented code is not judged";
    EXPECT_EQ(from_text(objdump({"-d", "-w"}, PROGRAM)), "started");
}

// A stripped build's text names neither main nor the slots; the start
// address (-f) and the dynamic relocations (objdump -R) show both.
TEST(DisassemblyText, AStrippedBuildIsJudgedFromItsStartAddressAndRelocations)
{
    for (const char *path : {STRIPPED_GXX, STRIPPED_CLANGXX}) {
        if (!*path)
            continue;
        std::string text = objdump({"-d", "-w", "-f"}, path);
        const std::string without = from_text(text);
        EXPECT_TRUE(without.find("NotUnderstood") != std::string::npos || without.compare(0, 6, "error:") == 0)
            << path << ": without the relocations: " << without;
        text += objdump({"-R"}, path);
        EXPECT_EQ(from_text(text), "started") << path;
    }
}

// Text that ends inside main: the machine reaches code the text does not
// hold, and says so rather than judge it.
TEST(DisassemblyText, TextCutShortInsideMainIsNotUnderstood)
{
    std::string text = objdump({"-d", "-w"}, PROGRAM);
    size_t main = text.find("<main>:\n");
    ASSERT_NE(main, std::string::npos);
    size_t call = text.find("call", main);
    ASSERT_NE(call, std::string::npos);
    std::string cut = text.substr(0, text.find('\n', call) + 1);
    std::string v = from_text(cut);
    EXPECT_TRUE(v.find("NotUnderstood") != std::string::npos || v.compare(0, 6, "error:") == 0) << v;
}

struct Malformed {
    const char *name, *text, *error;
};

void PrintTo(const Malformed &m, std::ostream *os) { *os << m.name; }

const Malformed malformed[] = {
    {"Empty", "", "no instructions: not the output of objdump -d"},
    {"HeadersOnly", "\nx:     file format elf64-x86-64\n\n0000000000001000 <main>:\n", "no instructions: not the output of objdump -d"},
    {"WithoutBytes", "0000000000001000 <main>:\n    1000:\tpush   %rbp\n    1001:\tret\n", no_raw_bytes},
    {"SomeLinesWithoutBytes", "0000000000001000 <main>:\n    1000:\t55 \tpush   %rbp\n    1001:\tret\n",
     "instruction lines without bytes (1) among lines with them (1): not one objdump -d listing"},
    {"AddressTooLarge", "    123456789abcdef01:\t90 \tnop\n", "line 1: an address too large for x86-64"},
    {"AddressesGoBack", "    1000:\t90 90 \tnop\n    1001:\t90 \tnop\n",
     "line 2: an address below the code before it: not one objdump -d listing"},
    {"PastTheEndOfTheAddressSpace", "    ffffffffffffffff:\t90 90 \txchg\n",
     "line 1: code that runs past the end of the address space"},
    {"NoTabAfterTheAddress", "    1000: 90 \tnop\n", "line 1: not an instruction line of objdump -d"},
    {"HeaderWithoutItsName", "0000000000001000 <:\n    1000:\t90 \tnop\n", "line 1: not a function header of objdump -d"},
    {"AStartAddressThatIsNoNumber", "start address 0xzz\n    1000:\t90 \tnop\n", "line 1: a start address that is not a number"},
};

class MalformedText : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedText, SaysWhyItCannotBeRead)
{
    const Malformed &m = GetParam();
    auto r = read_objdump_text(m.text, std::string(m.text).size());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, m.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedText, testing::ValuesIn(malformed),
                         [](const testing::TestParamInfo<Malformed> &i) { return std::string(i.param.name); });

// Text that reads but is not a build: the machine refuses it as one.
TEST(DisassemblyText, CodeThatIsNoBuildIsRefusedByTheMachine)
{
    struct Case {
        const char *text, *verdict;
    } cases[] = {
        {"0000000000001000 <f>:\n    1000:\tc3 \tret\n", "error: no main: neither its symbol nor an entry point that names it"},
        {"0000000000001000 <main>:\n    1000:\t31 c0 \txor %eax,%eax\n    1002:\tc3 \tret\n", "never started ClockReadings"},
        // A loop of 2^62 iterations storing 16 bytes each: its addresses and
        // its counts would wrap around an int64_t (the sanitize preset's
        // UndefinedBehaviorSanitizer saw both).
        {"0000000000001000 <main>:\n"
         "    1000:\t48 b9 ff ff ff ff ff ff ff 3f \tmovabs $0x3fffffffffffffff,%rcx\n"
         "    100a:\t48 8d 05 ef 0f 00 00 \tlea 0xfef(%rip),%rax\n"
         "    1011:\tf2 0f 11 00 \tmovsd %xmm0,(%rax)\n"
         "    1015:\tf2 0f 11 40 08 \tmovsd %xmm0,0x8(%rax)\n"
         "    101a:\t48 83 c0 10 \tadd $0x10,%rax\n"
         "    101e:\t48 ff c9 \tdec %rcx\n"
         "    1021:\t75 ee \tjne 1011\n"
         "    1023:\tc3 \tret\n",
         "never started ClockReadings"},
        // Bytes no instruction begins with, where main starts.
        {"0000000000001000 <main>:\n    1000:\t0f 0b ff ff\t(bad)\n", "never started NotUnderstood"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(from_text(c.text), c.verdict) << c.text;
}

// The tool through --disassembly on standard input: its exit status and
// its last line, as a user reads them.
Outcome tool_on_text(const std::string &text) { return run_tool({"--disassembly", "-"}, text); }

// Text holds no read-only data and no constructors: the program's chain is
// proved from it, the whole program cannot be, so it is never called sound.
TEST(DisassemblyTool, ProvesTheProgramsChainFromItsTextAndCannotJudgeTheRest)
{
    if (built_with_a_sanitizer(PROGRAM))
        GTEST_SKIP() << "the program is built with a sanitizer: instrumented code is not judged";
    Outcome o = tool_on_text(objdump({"-d", "-w"}, PROGRAM));
    EXPECT_EQ(o.status, 2) << o.out << o.err;
    EXPECT_EQ(o.err, "test_sum_check: standard input: cannot judge: the timed pass is one ordered chain, but a "
                     "disassembly holds no data sections and no constructors, so the samples and the report cannot "
                     "be proved from it: judge the build itself\n");
    EXPECT_NE(o.out.find("  read from the text: "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("proved: one chain over all 10,000,000 elements in order"), std::string::npos) << o.out;
}

TEST(DisassemblyTool, RejectsAFaultyBuildFromItsText)
{
    const RewriteBuild *descending = nullptr;
    for (const RewriteBuild *b = rewrite_builds; b->source; ++b)
        if (std::string(b->source).find("/descending.cpp") != std::string::npos)
            descending = b;
    ASSERT_NE(descending, nullptr) << "no build of the descending rewrite";
    Outcome rejected = tool_on_text(objdump({"-d", "-w"}, descending->path));
    EXPECT_EQ(rejected.status, 1) << rejected.out << rejected.err;
    EXPECT_EQ(last_line(rejected.out), "test_sum_check: standard input: rejected: OutOfOrder");
}

TEST(DisassemblyTool, TextThatCannotBeJudgedSaysWhy)
{
    struct Case {
        const char *text, *why;
    } cases[] = {
        {"0000000000001000 <main>:\n    1000:\te8 fb 0e 00 00 \tcall 1f00 <clock>\n    1005:\tc3 \tret\n",
         "no imported function is named in the text: a static build, or text without the PLT; give objdump -d of a "
         "dynamically linked build"},
        {"    1000:\t90 90 \tnop\n    1001:\t90 \tnop\n",
         "the disassembly cannot be read: line 2: an address below the code before it: not one objdump -d listing"},
    };
    for (const auto &c : cases) {
        Outcome o = tool_on_text(c.text);
        EXPECT_EQ(o.status, 2) << c.text;
        EXPECT_EQ(o.err, std::string("test_sum_check: standard input: cannot judge: ") + c.why + "\n");
    }
}

// The tool on a file, without a run.
Outcome tool_on_file(const std::string &path) { return run_tool({"--no-run", path}); }

// Inputs found to break the tool (tests/broken/, objdump text or an ELF
// file): each ends, as not understood, and the tool cannot judge it. The
// first made the machine copy a stack that grew at every step until nothing
// answered; the second, a fuzzed build, ran steps that cost most until the
// work limit was lowered.
TEST(DisassemblyTool, InputsFoundToBreakTheMachineEndAsNotUnderstood)
{
    size_t n = 0;
    for (const auto &entry : std::filesystem::directory_iterator(BROKEN_INPUTS)) {
        std::string text = read_all(entry.path().string());
        ++n;
        const bool elf = text.compare(0, 4, "\x7f" "ELF") == 0;
        std::string v = elf ? verdict(read_elf_file(entry.path().string())) : from_text(text);
        EXPECT_NE(v.find("NotUnderstood"), std::string::npos) << entry.path() << ": " << v;
        Outcome o = elf ? tool_on_file(entry.path().string()) : tool_on_text(text);
        EXPECT_EQ(o.status, 2) << entry.path() << "\n" << o.out << o.err;
        // The tool may refuse an ELF file from its imports before the
        // machine runs (the fuzzed build lost its clock()); text it cannot
        // triage so.
        if (!elf) {
            EXPECT_NE(o.err.find("cannot be followed"), std::string::npos) << o.err;
        }
    }
    EXPECT_GT(n, 0u) << "nothing in " << BROKEN_INPUTS;
}

} // namespace
