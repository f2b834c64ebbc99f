// The model machine's verdicts on whole builds: the program for every target
// of the matrix, the variants and fixtures, and the rewrites in
// tests/rewrites/, each of which names beside its code the exact kinds of
// problem it must give.
#include "verdict/verdict.h"
#include "model/machine_state.h"
#include "model_test_paths.h"
#include "helpers.h"
#include "cli/tool.h"
#include "rewrite_builds.h"
#include "timed_region_matrix.h"
#include "variant_builds.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace sumcheck;

namespace {

using Kinds = std::set<Problem>;

std::string shown(const Kinds &kinds)
{
    std::string s = "{";
    for (Problem p : kinds)
        s += std::string(s.size() > 1 ? " " : "") + problem_name(p);
    return s + "}";
}

Kinds kinds_of(const std::string &path, std::string *report)
{
    auto j = judge_file(path);
    if (!j.ok()) {
        *report = j.error;
        return {Problem::NotUnderstood};
    }
    *report = j.value.report();
    return j.value.kinds;
}

// The section headers of an ELF image, to change in place; nullptr when the
// image is too short to hold them.
Elf64_Shdr *section_headers(std::vector<uint8_t> &f)
{
    if (f.size() < sizeof(Elf64_Ehdr))
        return nullptr;
    const auto *h = reinterpret_cast<const Elf64_Ehdr *>(f.data());
    if (h->e_shoff > f.size() || uint64_t(h->e_shnum) * sizeof(Elf64_Shdr) > f.size() - h->e_shoff)
        return nullptr;
    return reinterpret_cast<Elf64_Shdr *>(f.data() + h->e_shoff);
}

// "OutOfOrder LoopThatIsNotTheKernel" -> the kinds; false on a name no kind has.
bool parse_kinds(const std::string &text, Kinds *out)
{
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        Problem p;
        if (!kind_named(w, &p))
            return false;
        out->insert(p);
    }
    return true;
}

TEST(ModelMachine, TheDefaultBuildIsOneOrderedChainOverEveryElement)
{
    auto elf = read_elf_file(TEST_SUM_EXE);
    ASSERT_TRUE(elf.ok()) << elf.error;
    if (instrumented(elf.value))
        GTEST_SKIP() << "built with a sanitizer: not the program the check judges";
    auto j = judge_file(TEST_SUM_EXE);
    ASSERT_TRUE(j.ok()) << j.error;
    EXPECT_TRUE(j.value.sound()) << j.value.report();
    ASSERT_FALSE(j.value.findings.empty());
    EXPECT_NE(j.value.findings[0].find("all 10,000,000 elements in order"), std::string::npos) << j.value.report();
    // The milliseconds followed, not merely not faulted: a lost quotient
    // would leave them to the witnessed run.
    EXPECT_NE(j.value.report().find("the report's milliseconds: the readings' unsigned difference divided by 1000"),
              std::string::npos) << j.value.report();
}

TEST(ModelMachine, EveryTargetOfTheMatrixIsSound)
{
    for (const MatrixBuild &b : matrix_builds) {
        std::string report;
        EXPECT_EQ(shown(kinds_of(b.path, &report)), "{}") << b.name << " (" << b.flags << ")\n" << report;
        EXPECT_NE(report.find("the report's milliseconds: the readings' unsigned difference divided by 1000"),
                  std::string::npos) << b.name << " (" << b.flags << ")\n" << report;
    }
}

// The existing rewrites, as the model judges them.
const std::map<std::string, std::vector<Kinds>> variant_kinds = {
    {"pointer_walk", {{}}},
    {"unrolled_by_four", {{}}},
    {"out_of_line", {{}}},
    {"integer_hash", {{Problem::IntegerWork}}},
    {"second_stream", {{Problem::SecondMemoryStream, Problem::IntegerWork}}},
    {"second_stream_loads_only", {{Problem::SecondMemoryStream, Problem::IntegerWork}}},
    {"integer_vector", {{Problem::IntegerWork}}},
};

TEST(ModelMachine, VariantsGiveExactlyTheirKinds)
{
    for (const VariantBuild &b : variant_builds) {
        auto it = variant_kinds.find(b.variant);
        ASSERT_NE(it, variant_kinds.end()) << b.variant << " has no expectation here";
        std::string report;
        Kinds got = kinds_of(b.path, &report);
        bool any = false;
        for (const Kinds &k : it->second)
            any |= k == got;
        EXPECT_TRUE(any) << b.variant << " " << b.target << ": " << shown(got) << "\n" << report;
    }
}

TEST(ModelMachine, FixturesGiveExactlyTheirKinds)
{
    const struct {
        const char *path;
        Kinds kinds;
    } cases[] = {
        {FIXTURE_REASSOCIATED, {Problem::VectorLanes}},
        {FIXTURE_REASSOCIATED_AVX2, {Problem::VectorLanes}},
        {FIXTURE_CONTRACTED, {Problem::FusedMultiplyAdd}},
        {FIXTURE_LATE_CALL, {Problem::KernelOutsideTimedRegion}},
        {FIXTURE_EXTRA_LOOP, {Problem::LoopThatIsNotTheKernel}},
        // The second pass restarts from +0.0 and is then added to the first.
        {FIXTURE_TWO_PASSES, {Problem::MoreThanOnePass, Problem::OtherWorkInTimedRegion}},
    };
    for (const auto &c : cases) {
        std::string report;
        EXPECT_EQ(shown(kinds_of(c.path, &report)), shown(c.kinds)) << c.path << "\n" << report;
    }
}

// A rewrite's expectation for one compiler: its "kinds <compiler>:" line,
// else its "kinds:" line. False when it has neither, or names no kind.
bool expected_kinds(const std::string &source, const std::string &compiler, Kinds *out, std::string *why)
{
    std::ifstream in(source);
    std::string line, general, specific;
    bool has_general = false, has_specific = false;
    while (std::getline(in, line)) {
        if (line.rfind("// kinds:", 0) == 0)
            general = line.substr(9), has_general = true;
        else if (line.rfind("// kinds " + compiler + ":", 0) == 0)
            specific = line.substr(10 + compiler.size()), has_specific = true;
    }
    if (!has_general && !has_specific) {
        *why = "no \"// kinds:\" line";
        return false;
    }
    if (!parse_kinds(has_specific ? specific : general, out)) {
        *why = "a kind with no such name in \"" + (has_specific ? specific : general) + "\"";
        return false;
    }
    return true;
}

TEST(ModelMachine, EveryRewriteHasABuildPerCompilerAndEachBuildItsKinds)
{
    std::set<std::string> built;
    for (const RewriteBuild *b = rewrite_builds; b->source; ++b) {
        built.insert(std::string(b->source) + " " + b->compiler);
        Kinds want;
        std::string why;
        if (!expected_kinds(b->source, b->compiler, &want, &why)) {
            ADD_FAILURE() << b->source << ": " << why;
            continue;
        }
        std::string report;
        EXPECT_EQ(shown(kinds_of(b->path, &report)), shown(want)) << b->source << " with " << b->compiler << "\n" << report;
    }
    for (const char *const *s = rewrite_sources; *s; ++s)
        for (const char *const *c = rewrite_compilers; *c; ++c) {
            std::ifstream in(*s);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            bool only_other = text.find("// only: ") != std::string::npos &&
                              text.find(std::string("// only: ") + *c + "\n") == std::string::npos;
            if (!only_other) {
                EXPECT_TRUE(built.count(std::string(*s) + " " + *c)) << *s << " has no build with " << *c;
            }
        }
}

// The tool's exit status on a build, judged from its machine code alone or
// witnessed, with what it said.
int tool_status(const std::string &path, bool witnessed, std::string *said)
{
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    std::string p = path;
    char name[] = "test_sum_check", no_run[] = "--no-run";
    char *argv[] = {name, no_run, p.data(), nullptr};
    char **args = witnessed ? argv + 1 : argv;
    args[0] = name;
    int status = run_check_tool(witnessed ? 2 : 3, args, stdin, out, err);
    for (std::FILE *f : {out, err}) {
        std::rewind(f);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            said->append(buf, n);
        std::fclose(f);
    }
    return status;
}

int status_without_a_run(const std::string &path, std::string *said) { return tool_status(path, false, said); }

// 0 is proved sound, 1 a fault the machine showed, 2 neither: a build whose
// only kind is what the machine could not follow cannot be judged. A
// rewrite's "// status:" line says where its kinds do not decide it.
TEST(ModelMachine, EachRewriteGetsTheStatusItsKindsMean)
{
    for (const RewriteBuild *b = rewrite_builds; b->source; ++b) {
        Kinds want;
        std::string why, said;
        if (!expected_kinds(b->source, b->compiler, &want, &why))
            continue; // the test above says why
        int status = want.empty() ? 0 : want == Kinds{Problem::NotUnderstood} ? 2 : 1;
        std::ifstream in(b->source);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("// status: ", 0) == 0)
                status = std::stoi(line.substr(11));
        EXPECT_EQ(status_without_a_run(b->path, &said), status) << b->source << " with " << b->compiler << "\n" << said;
    }
}

// A rewrite with no kind whose status is 2 is one whose report the machine
// code alone does not prove (a conversion it does not follow, a stream it
// cannot tell): the witnessed run, which sees the line and the readings, is
// what shows it sound.
TEST(ModelMachine, AReportTheMachineCodeLeavesUnprovedIsSoundOnceWitnessed)
{
    int tried = 0;
    for (const RewriteBuild *b = rewrite_builds; b->source; ++b) {
        Kinds want;
        std::string why, said;
        if (!expected_kinds(b->source, b->compiler, &want, &why) || !want.empty())
            continue;
        std::ifstream in(b->source);
        bool unproved = false;
        for (std::string line; std::getline(in, line);)
            unproved |= line == "// status: 2";
        if (!unproved)
            continue;
        ++tried;
        EXPECT_EQ(tool_status(b->path, true, &said), 0) << b->source << " with " << b->compiler << "\n" << said;
        EXPECT_NE(said.find("sound, witnessed"), std::string::npos) << b->source << " with " << b->compiler << "\n" << said;
    }
    EXPECT_GT(tried, 0) << "no rewrite leaves its report to the witnessed run";
}

// The program's build as the kernel would map it otherwise: an entry point
// outside its code, or a second code segment later in the table mapped over
// the first. Neither is the code the file's first mapping shows.
TEST(ModelMachine, ABuildMappedOtherwiseThanItsCodeSaysIsNotUnderstood)
{
    const std::vector<uint8_t> file = file_bytes(TEST_SUM_EXE);
    ASSERT_GT(file.size(), sizeof(Elf64_Ehdr));
    struct Case {
        const char *name, *why;
        void (*change)(std::vector<uint8_t> &);
    } cases[] = {
        {"EntryOutsideTheCode", "the entry point lies outside",
         [](std::vector<uint8_t> &f) { reinterpret_cast<Elf64_Ehdr *>(f.data())->e_entry = 0x10; }},
        {"LaterCodeSegmentOverTheFirst", "segments overlap",
         [](std::vector<uint8_t> &f) {
             auto *h = reinterpret_cast<Elf64_Ehdr *>(f.data());
             auto *ph = reinterpret_cast<Elf64_Phdr *>(f.data() + h->e_phoff);
             Elf64_Phdr *code = nullptr, *last = nullptr;
             for (int k = 0; k < h->e_phnum; ++k)
                 if (ph[k].p_type == PT_LOAD) {
                     if (!code && (ph[k].p_flags & PF_X))
                         code = &ph[k];
                     last = &ph[k];
                 }
             ASSERT_TRUE(code && last && last != code);
             last->p_vaddr = code->p_vaddr;
             last->p_flags |= PF_X;
         }},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> f = file;
        c.change(f);
        auto j = judge_bytes(f.data(), f.size());
        ASSERT_TRUE(j.ok()) << c.name << ": " << j.error;
        EXPECT_EQ(shown(j.value.kinds), "{NotUnderstood}") << c.name << "\n" << j.value.report();
        EXPECT_NE(j.value.not_followed.find(c.why), std::string::npos) << c.name << ": " << j.value.not_followed;
    }
}

// The program's own build, instrumented by the sanitize preset, is not the
// program: what its start code and constructors do is the sanitizer's.
bool program_instrumented()
{
    auto elf = read_elf_file(TEST_SUM_EXE);
    return elf.ok() && instrumented(elf.value);
}

// The program's start code changed in place at the entry point: the
// machine runs it, so what it does before __libc_start_main is judged.
TEST(ModelMachine, TheStartCodeIsRunFromTheEntryPoint)
{
    if (program_instrumented())
        GTEST_SKIP() << "built with a sanitizer: not the program the check judges";
    const std::vector<uint8_t> file = file_bytes(TEST_SUM_EXE);
    ASSERT_GT(file.size(), sizeof(Elf64_Ehdr));
    const auto *h = reinterpret_cast<const Elf64_Ehdr *>(file.data());
    const auto *ph = reinterpret_cast<const Elf64_Phdr *>(file.data() + h->e_phoff);
    size_t at = 0;
    for (int k = 0; k < h->e_phnum; ++k)
        if (ph[k].p_type == PT_LOAD && (ph[k].p_flags & PF_X) && h->e_entry >= ph[k].p_vaddr &&
            h->e_entry - ph[k].p_vaddr < ph[k].p_filesz)
            at = ph[k].p_offset + (h->e_entry - ph[k].p_vaddr);
    ASSERT_NE(at, 0u);
    // The C runtime's start code clears %ebp first, after an endbr64 where
    // the build has one: two bytes to put something else in.
    if (file[at] == 0xf3 && file[at + 1] == 0x0f && file[at + 2] == 0x1e && file[at + 3] == 0xfa)
        at += 4;
    ASSERT_TRUE(file[at] == 0x31 && file[at + 1] == 0xed) << "the start code does not begin with xor %ebp, %ebp";
    struct Case {
        const char *name;
        uint8_t bytes[2];
        const char *kinds, *why;
    } cases[] = {
        {"JumpsToItself", {0xeb, 0xfe}, "{NotUnderstood}", "a loop"},
        {"CallsTheSystem", {0x0f, 0x05}, "{WorkBesideTheProgram}", ""},
        {"Traps", {0x0f, 0x0b}, "{NotUnderstood}", "a trap"},
        {"Returns", {0xc3, 0x90}, "{NotUnderstood}", "returns before it calls __libc_start_main"},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> f = file;
        f[at] = c.bytes[0];
        f[at + 1] = c.bytes[1];
        auto j = judge_bytes(f.data(), f.size());
        ASSERT_TRUE(j.ok()) << c.name << ": " << j.error;
        EXPECT_EQ(shown(j.value.kinds), c.kinds) << c.name << "\n" << j.value.report();
        EXPECT_NE(j.value.not_followed.find(c.why), std::string::npos) << c.name << ": " << j.value.not_followed;
    }
}

// A main symbol that names other code than the start code hands
// __libc_start_main: what runs is what the start code passes.
TEST(ModelMachine, WhatTheStartCodePassesIsMainWhateverTheSymbolSays)
{
    if (program_instrumented())
        GTEST_SKIP() << "built with a sanitizer: not the program the check judges";
    std::vector<uint8_t> f = file_bytes(TEST_SUM_EXE);
    const Elf64_Shdr *sh = section_headers(f);
    ASSERT_NE(sh, nullptr) << "the program's section headers do not lie within its file";
    const auto *h = reinterpret_cast<const Elf64_Ehdr *>(f.data());
    Elf64_Sym *main = nullptr;
    for (int k = 0; k < h->e_shnum && !main; ++k) {
        if (sh[k].sh_type != SHT_SYMTAB || sh[k].sh_link >= h->e_shnum)
            continue;
        const char *names = reinterpret_cast<const char *>(f.data() + sh[sh[k].sh_link].sh_offset);
        auto *syms = reinterpret_cast<Elf64_Sym *>(f.data() + sh[k].sh_offset);
        for (uint64_t n = 0; n < sh[k].sh_size / sizeof(Elf64_Sym); ++n)
            if (std::string(names + syms[n].st_name) == "main")
                main = &syms[n];
    }
    if (!main)
        GTEST_SKIP() << "the program's build has no symbol table";
    main->st_value = h->e_entry; // the start code itself
    auto j = judge_bytes(f.data(), f.size());
    ASSERT_TRUE(j.ok()) << j.error;
    EXPECT_EQ(shown(j.value.kinds), "{}") << j.value.report();
}

// Constructors the machine cannot list (an .init_array whose size is no
// whole number of pointers): main is still run, and the build is not
// understood for what ran before it.
TEST(ModelMachine, ConstructorsItCannotListLeaveMainRunAndTheBuildNotUnderstood)
{
    if (program_instrumented())
        GTEST_SKIP() << "built with a sanitizer: not the program the check judges";
    std::vector<uint8_t> f = file_bytes(TEST_SUM_EXE);
    Elf64_Shdr *sh = section_headers(f);
    ASSERT_NE(sh, nullptr) << "the program's section headers do not lie within its file";
    const auto *h = reinterpret_cast<const Elf64_Ehdr *>(f.data());
    Elf64_Shdr *init_array = nullptr;
    for (int k = 0; k < h->e_shnum; ++k)
        if (sh[k].sh_type == SHT_INIT_ARRAY)
            init_array = &sh[k];
    ASSERT_NE(init_array, nullptr);
    init_array->sh_size += 4;
    auto j = judge_bytes(f.data(), f.size());
    ASSERT_TRUE(j.ok()) << j.error;
    EXPECT_EQ(shown(j.value.kinds), "{NotUnderstood}") << j.value.report();
    EXPECT_NE(j.value.not_followed.find("before main"), std::string::npos) << j.value.not_followed;
    // main itself was run to its end: the pass was proved as it is.
    EXPECT_NE(j.value.report().find("one chain over all 10,000,000 elements"), std::string::npos) << j.value.report();
}

// A loop the machine runs in steps, across a point where a step stops
// being a stride, must show what running every iteration shows: a masked
// index sums x[0] .. x[2^20 - 1] in order and then takes x[0] again, which
// is where the chain breaks, not before and not at the end of the pass.
TEST(ModelMachine, AMaskedIndexIsFollowedToItsWrapExactly)
{
    const struct {
        const char *rewrite, *found;
    } cases[] = {
        {"/masked_index.cpp", "1048576 chain additions;"},
    };
    for (const auto &c : cases) {
        int judged = 0;
        for (const RewriteBuild *b = rewrite_builds; b->source; ++b) {
            const std::string source = b->source;
            if (source.size() < std::strlen(c.rewrite) ||
                source.compare(source.size() - std::strlen(c.rewrite), std::string::npos, c.rewrite) != 0)
                continue;
            ++judged;
            auto j = judge_file(b->path);
            ASSERT_TRUE(j.ok()) << j.error;
            bool shown = false;
            for (const std::string &f : j.value.findings)
                shown |= f.find(c.found) == 0;
            EXPECT_TRUE(shown) << c.rewrite << " with " << b->compiler << "\n" << j.value.report();
        }
        EXPECT_GT(judged, 0) << c.rewrite << " has no build";
    }
}

TEST(ModelMachine, BothCompilersOfTheRewritesAreHere)
{
    size_t n = 0;
    for (const char *const *c = rewrite_compilers; *c; ++c)
        n += **c != '\0';
    if (n < 2)
        GTEST_SKIP() << "g++-12 or clang++-19 is not installed: the rewrites are judged with what there is";
}

} // namespace

// The divisor read from a signed multiply by a reciprocal is taken as the
// quotient toward zero only where that holds for every 64-bit difference.
// Each multiplier is tried on the differences where a near miss goes wrong
// first: both ends of the range, each side of 0 and of the divisor, and the
// largest magnitudes one short of a multiple.
TEST(ModelMachine, ASignedReciprocalIsAQuotientOnlyWhereExactForEveryDifference)
{
    struct Case {
        const char *what;
        uint64_t multiplier;
        unsigned shift;
        int64_t divisor; // what the machine must read, 0 for none
        int64_t nearest; // the divisor it approximates
    } cases[] = {
        {"g++ and clang++ for 1000", 0x20c49ba5e353f7cf, 7, 1000, 1000},
        {"shifted one less: 500", 0x20c49ba5e353f7cf, 6, 500, 500},
        {"for 100, 2^63 or more: D added back", 0xa3d70a3d70a3d70b, 6, 100, 100},
        {"for 7", 0x4924924924924925, 1, 7, 7},
        {"one below 1000's: too small", 0x20c49ba5e353f7ce, 7, 0, 1000},
        {"1000's for a shorter range only", 0x10624dd2f1a9fbe8, 6, 0, 1000},
        {"no multiplier", 0, 7, 0, 1000},
    };
    using i128 = __int128;
    for (const Case &c : cases) {
        EXPECT_EQ(signed_reciprocal(c.multiplier, c.shift), c.divisor) << c.what;
        const int64_t d = c.nearest, top = INT64_MAX - INT64_MAX % d - 1; // the largest D one short of a multiple
        const int64_t ds[] = {INT64_MIN, INT64_MIN + 1, -top, -d - 1, -d, -d + 1, -1, 0, 1, d - 1, d, d + 1, top,
                              INT64_MAX - 1, INT64_MAX};
        bool all = true;
        for (int64_t D : ds) {
            const i128 high = (i128(D) * i128(c.multiplier)) >> 64; // the multiplier unsigned
            const int64_t got = static_cast<int64_t>(high >> c.shift);
            const int64_t want = D / d - (D < 0 ? 1 : 0);
            all &= got == want;
            if (c.divisor) {
                EXPECT_EQ(got, want) << c.what << ", D = " << D;
            }
        }
        // A multiplier refused is one that does go wrong for some difference.
        if (!c.divisor && c.multiplier) {
            EXPECT_FALSE(all) << c.what << " is exact on every difference tried, yet refused";
        }
    }
}
