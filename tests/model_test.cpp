// The model machine's verdicts on whole builds: the program for every target
// of the matrix, the variants and fixtures, and the rewrites in
// tests/rewrites/, each of which names beside its code the exact kinds of
// problem it must give.
#include "verdict.h"
#include "model_test_paths.h"
#include "tool.h"
#include "rewrite_builds.h"
#include "timed_region_matrix.h"
#include "variant_builds.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdio>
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

// "OutOfOrder LoopThatIsNotTheKernel" -> the kinds; false on a name no kind has.
bool parse_kinds(const std::string &text, Kinds *out)
{
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        bool found = false;
        for (Problem p : all_problems)
            if (w == problem_name(p)) {
                out->insert(p);
                found = true;
            }
        if (!found)
            return false;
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

// The tool's exit status on a build, judged from its machine code alone.
int status_without_a_run(const std::string &path, std::string *said)
{
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    std::string p = path;
    char name[] = "test_sum_check", no_run[] = "--no-run";
    char *argv[] = {name, no_run, p.data(), nullptr};
    int status = run_check_tool(3, argv, stdin, out, err);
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

// The program's build as the kernel would map it otherwise: an entry point
// outside its code, or a second code segment later in the table mapped over
// the first. Neither is the code the file's first mapping shows.
TEST(ModelMachine, ABuildMappedOtherwiseThanItsCodeSaysIsNotUnderstood)
{
    std::ifstream in(TEST_SUM_EXE, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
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

TEST(ModelMachine, BothCompilersOfTheRewritesAreHere)
{
    size_t n = 0;
    for (const char *const *c = rewrite_compilers; *c; ++c)
        n += **c != '\0';
    if (n < 2)
        GTEST_SKIP() << "g++-12 or clang++-19 is not installed: the rewrites are judged with what there is";
}

} // namespace
