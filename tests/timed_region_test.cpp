#include "timed_region.h"
#include "timed_region_test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (auto &l : lines)
        s += "  " + l + "\n";
    return s;
}

// problem: nullptr if the code must pass, else a phrase its rejection must hold.
void expect_verdict(const Verdict &v, const char *problem)
{
    if (!problem) {
        EXPECT_TRUE(v.ok()) << joined(v.problems);
        return;
    }
    ASSERT_FALSE(v.ok()) << "accepted a shape it must reject:\n" << joined(v.findings);
    EXPECT_NE(joined(v.problems).find(problem), std::string::npos) << joined(v.problems);
}

struct Binary {
    const char *name;
    const char *path;
    const char *problem; // nullptr: must pass; else a phrase the rejection must contain
};

void PrintTo(const Binary &b, std::ostream *os) { *os << b.name; }

const Binary binaries[] = {
    {"Program", PROGRAM, nullptr},
    {"ReassociatedBuild", FIXTURE_REASSOCIATED, "packed add into the accumulator"},
    {"ReassociatedAvx2Build", FIXTURE_REASSOCIATED_AVX2, "packed add into the accumulator"},
    {"KernelCalledAfterTheSecondReading", FIXTURE_LATE_CALL, "after the second clock reading"},
};

class BuiltBinary : public testing::TestWithParam<Binary> {};

TEST_P(BuiltBinary, TimedRegionHoldsOneScalarChain)
{
    const Binary &b = GetParam();
    std::string text = disassemble(OBJDUMP, b.path);
    ASSERT_FALSE(text.empty()) << "objdump could not disassemble " << b.path;
    Verdict v = check_timed_region(text);
    std::cout << b.path << ":\n" << joined(v.findings) << joined(v.problems);
    expect_verdict(v, b.problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuiltBinary, testing::ValuesIn(binaries),
                         [](const testing::TestParamInfo<Binary> &i) { return std::string(i.param.name); });

// Shapes that the compilers here emit under other flags or versions, and
// shapes the check must reject, as objdump prints them.
struct Shape {
    const char *name;
    const char *code; // instructions of main between the two clock calls
    const char *problem;
    const char *extra = ""; // further functions
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.name; }

std::string program(const Shape &s)
{
    return std::string("0000000000001000 <main>:\n"
                       "    1000:\tcall   1f00 <clock@plt>\n") +
           s.code +
           "    1100:\tcall   1f00 <clock@plt>\n"
           "    1105:\tret\n\n" +
           s.extra;
}

// clang++ -O3 out of line: four steps a turn, the sum moving from register to
// register, then a remainder loop.
const char *clang_sum2 = R"(0000000000001200 <_Z4sum2mPKd>:
    1200:	test   %rdi,%rdi
    1203:	je     121c <_Z4sum2mPKd+0x1c>
    1205:	xorpd  %xmm0,%xmm0
    1209:	xor    %ecx,%ecx
    120b:	jmp    1270 <_Z4sum2mPKd+0x70>
    121c:	xorps  %xmm0,%xmm0
    121f:	ret
    1230:	movsd  (%rsi,%rcx,8),%xmm1
    1235:	movsd  0x8(%rsi,%rcx,8),%xmm2
    123b:	addsd  %xmm1,%xmm1
    123f:	addsd  %xmm0,%xmm1
    1243:	addsd  %xmm2,%xmm2
    1247:	addsd  %xmm1,%xmm2
    124b:	movsd  0x10(%rsi,%rcx,8),%xmm1
    1251:	addsd  %xmm1,%xmm1
    1255:	addsd  %xmm2,%xmm1
    1259:	movsd  0x18(%rsi,%rcx,8),%xmm0
    125f:	addsd  %xmm0,%xmm0
    1263:	addsd  %xmm1,%xmm0
    1267:	add    $0x4,%rcx
    126b:	cmp    %rcx,%rdi
    126e:	jne    1230 <_Z4sum2mPKd+0x30>
    1270:	test   %rax,%rax
    1273:	je     1296 <_Z4sum2mPKd+0x96>
    1280:	movsd  (%rcx,%rdx,8),%xmm1
    1285:	addsd  %xmm1,%xmm1
    1289:	addsd  %xmm1,%xmm0
    128d:	add    $0x1,%rdx
    1291:	cmp    %rdx,%rax
    1294:	jne    1280 <_Z4sum2mPKd+0x80>
    1296:	ret

)";

const Shape shapes[] = {
    {"GccPairsDoubledTogetherAddedOneByOne",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovapd (%r12),%xmm1\n"
     "    1016:\tadd    $0x10,%r12\n"
     "    101a:\taddpd  %xmm1,%xmm1\n"
     "    101e:\taddsd  %xmm1,%xmm0\n"
     "    1022:\tunpckhpd %xmm1,%xmm1\n"
     "    1026:\taddsd  %xmm1,%xmm0\n"
     "    102a:\tcmp    %rbp,%r12\n"
     "    102d:\tjne    1010 <main+0x10>\n",
     nullptr},
    {"GccAvx2SumInAThirdRegister",
     "    1005:\tvxorpd %xmm3,%xmm3,%xmm3\n"
     "    1010:\tvmovapd 0x0(%r13),%ymm5\n"
     "    1016:\tadd    $0x20,%r13\n"
     "    101a:\tvaddpd %ymm5,%ymm5,%ymm0\n"
     "    101e:\tvaddsd %xmm3,%xmm0,%xmm2\n"
     "    1022:\tvunpckhpd %xmm0,%xmm0,%xmm1\n"
     "    1026:\tvextractf128 $0x1,%ymm0,%xmm0\n"
     "    102c:\tvaddsd %xmm2,%xmm1,%xmm1\n"
     "    1030:\tvaddsd %xmm0,%xmm1,%xmm1\n"
     "    1034:\tvunpckhpd %xmm0,%xmm0,%xmm0\n"
     "    1038:\tvaddsd %xmm0,%xmm1,%xmm3\n"
     "    103c:\tcmp    %r12,%r13\n"
     "    103f:\tjne    1010 <main+0x10>\n",
     nullptr},
    {"ClangKernelCalledOutOfLine",
     "    1005:\tmov    $0x989680,%edi\n"
     "    100a:\tcall   1200 <_Z4sum2mPKd>\n",
     nullptr, clang_sum2},
    {"TwoScalarAccumulators",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1009:\tpxor   %xmm1,%xmm1\n"
     "    1010:\tmovsd  (%rax),%xmm2\n"
     "    1014:\tmovsd  0x8(%rax),%xmm3\n"
     "    1019:\taddsd  %xmm2,%xmm2\n"
     "    101d:\taddsd  %xmm2,%xmm0\n"
     "    1021:\taddsd  %xmm3,%xmm3\n"
     "    1025:\taddsd  %xmm3,%xmm1\n"
     "    1029:\tadd    $0x10,%rax\n"
     "    102d:\tcmp    %rbp,%rax\n"
     "    1030:\tjne    1010 <main+0x10>\n"
     "    1032:\taddsd  %xmm1,%xmm0\n",
     "a second accumulator"},
    {"TermsPairedBeforeTheSum",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovsd  (%rax),%xmm2\n"
     "    1014:\tmovsd  0x8(%rax),%xmm3\n"
     "    1019:\taddsd  %xmm2,%xmm2\n"
     "    101d:\taddsd  %xmm3,%xmm3\n"
     "    1021:\taddsd  %xmm3,%xmm2\n"
     "    1025:\taddsd  %xmm2,%xmm0\n"
     "    1029:\tadd    $0x10,%rax\n"
     "    102d:\tcmp    %rbp,%rax\n"
     "    1030:\tjne    1010 <main+0x10>\n",
     "reassociated"},
    {"SummedFirstDoubledAfter",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovsd  (%rax),%xmm2\n"
     "    1014:\taddsd  %xmm2,%xmm0\n"
     "    1018:\tadd    $0x8,%rax\n"
     "    101c:\tcmp    %rbp,%rax\n"
     "    1020:\tjne    1010 <main+0x10>\n"
     "    1022:\taddsd  %xmm0,%xmm0\n",
     "without being doubled"},
    {"FusedMultiplyAdd",
     "    1005:\tvxorpd %xmm0,%xmm0,%xmm0\n"
     "    1010:\tvmovsd (%rax),%xmm2\n"
     "    1014:\tvfmadd231sd %xmm1,%xmm2,%xmm0\n"
     "    1019:\tadd    $0x8,%rax\n"
     "    101d:\tcmp    %rbp,%rax\n"
     "    1020:\tjne    1010 <main+0x10>\n",
     "fused multiply-add"},
    {"SumKeptOnTheStack",
     "    1010:\tmovsd  (%rax),%xmm1\n"
     "    1014:\taddsd  %xmm1,%xmm1\n"
     "    1018:\tmovsd  -0x8(%rbp),%xmm0\n"
     "    101d:\taddsd  %xmm1,%xmm0\n"
     "    1021:\tmovsd  %xmm0,-0x8(%rbp)\n"
     "    1026:\tadd    $0x8,%rax\n"
     "    102a:\tcmp    %rbp,%rax\n"
     "    102d:\tjne    1010 <main+0x10>\n",
     "unoptimized"},
    {"FillInsideTheTimedRegion",
     "    1005:\tcall   1f10 <rand@plt>\n"
     "    100a:\tmov    $0x989680,%edi\n"
     "    100f:\tcall   1200 <_Z4sum2mPKd>\n",
     "a call of rand@plt lies in the timed region", clang_sum2},
    {"NoKernelBetweenTheReadings",
     "    1005:\tmov    %rax,%rbx\n",
     "no loop of additions"},
    {"IndirectJumpIsNotUnderstood",
     "    1005:\tjmp    *%rax\n",
     "not understood: an indirect jump"},
    {"ThirdClockCallIsNotUnderstood",
     "    1005:\tcall   1f00 <clock@plt>\n",
     "not understood: main calls clock 3 times"},
};

class Disassembly : public testing::TestWithParam<Shape> {};

TEST_P(Disassembly, IsJudgedByWhatTheTimedRegionDoes)
{
    const Shape &s = GetParam();
    Verdict v = check_timed_region(program(s));
    expect_verdict(v, s.problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, Disassembly, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape> &i) { return std::string(i.param.name); });

} // namespace
