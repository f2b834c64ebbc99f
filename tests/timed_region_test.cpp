#include "timed_region.h"
#include "timed_region_test_paths.h"
#include "timed_region_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named in test output by its name and flags, not its bytes.
void PrintTo(const MatrixBuild &b, std::ostream *os) { *os << b.name << " (" << b.flags << ")"; }

namespace {

// any_of empty: the code must pass; else it must be rejected, and for at
// least one of these reasons (a compiler may show one fault in several ways).
void expect_verdict(const Verdict &v, std::vector<Problem> any_of)
{
    if (any_of.empty()) {
        EXPECT_TRUE(v.ok()) << v.report();
        return;
    }
    ASSERT_FALSE(v.ok()) << "accepted a shape it must reject:\n" << v.report();
    bool named = false;
    for (Problem p : any_of)
        named = named || v.has(p);
    std::string want;
    for (Problem p : any_of)
        want += std::string(" ") + problem_name(p);
    EXPECT_TRUE(named) << "rejected, but not for any of:" << want << "\n" << v.report();
}

struct Judged {
    Verdict verdict;
    bool instrumented = false; // built with a sanitizer: not judged
};

Judged check_binary(const char *path)
{
    std::string error, text = disassemble(OBJDUMP, path, &error);
    if (text.empty()) {
        ADD_FAILURE() << "objdump could not disassemble " << path << ": " << error;
        return {};
    }
    if (is_instrumented(text))
        return {Verdict{}, true};
    Verdict v = check_timed_region(text);
    std::cout << path << ":\n" << v.report();
    return {v, false};
}

const char *const instrumented_code =
    "built with a sanitizer: instrumented code is not the program whose figure the check vouches for";

const std::vector<Problem> reordered{Problem::VectorLanes, Problem::SecondAccumulator, Problem::TermsAddedTogether,
                                     Problem::FusedMultiplyAdd};

struct Binary {
    const char *name;
    const char *path;
    std::vector<Problem> any_of; // empty: must pass
};

void PrintTo(const Binary &b, std::ostream *os) { *os << b.name; }

const Binary binaries[] = {
    {"Program", PROGRAM, {}},
    // A kernel of the fixtures' own, with no guard, built to reorder.
    {"ReassociatedBuild", FIXTURE_REASSOCIATED, reordered},
    {"ReassociatedAvx2Build", FIXTURE_REASSOCIATED_AVX2, reordered},
    {"ContractedIntoFusedMultiplyAdds", FIXTURE_CONTRACTED, {Problem::FusedMultiplyAdd}},
    {"KernelCalledAfterTheSecondReading", FIXTURE_LATE_CALL, {Problem::KernelOutsideTimedRegion}},
    {"IntegerLoopBetweenTheReadings", FIXTURE_EXTRA_LOOP, {Problem::LoopThatIsNotTheKernel}},
    {"TwoPassesBetweenTheReadings", FIXTURE_TWO_PASSES, {Problem::MoreThanOnePass}},
};

class BuiltBinary : public testing::TestWithParam<Binary> {};

TEST_P(BuiltBinary, IsJudgedByItsTimedRegion)
{
    const Binary &b = GetParam();
    Judged j = check_binary(b.path);
    if (j.instrumented)
        GTEST_SKIP() << instrumented_code;
    expect_verdict(j.verdict, b.any_of);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuiltBinary, testing::ValuesIn(binaries),
                         [](const testing::TestParamInfo<Binary> &i) { return std::string(i.param.name); });

// The program built for other targets and levels. Only disassembled: this
// processor need not be able to run them.
class TargetMatrix : public testing::TestWithParam<MatrixBuild> {};

TEST_P(TargetMatrix, ProgramTimesOneScalarChain)
{
    const MatrixBuild &b = GetParam();
    Judged j = check_binary(b.path);
    if (j.instrumented)
        GTEST_SKIP() << instrumented_code;
    expect_verdict(j.verdict, {});
}

INSTANTIATE_TEST_SUITE_P(Builds, TargetMatrix, testing::ValuesIn(matrix_builds),
                         [](const testing::TestParamInfo<MatrixBuild> &i) { return std::string(i.param.name); });

// Shapes that the compilers here emit under other flags or versions, and
// shapes the check must reject, as objdump prints them.
struct Shape {
    const char *name;
    const char *code; // instructions of main between the two clock calls
    std::vector<Problem> any_of; // empty: must pass
    const char *extra = "";      // further functions
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.name; }

std::string program(const Shape &s)
{
    // The start reading goes where no call can clobber it.
    return std::string("0000000000001000 <main>:\n"
                       "    1000:\tcall   1f00 <clock@plt>\n"
                       "    1003:\tmov    %rax,%r15\n") +
           s.code +
           "    1100:\tcall   1f00 <clock@plt>\n"
           "    1105:\tret\n\n" +
           s.extra;
}

// clang++ -O3 out of line, as objdump prints it: four steps a turn, the sum
// moving from register to register, then a remainder loop.
const char *clang_sum2 = R"(0000000000001200 <_Z4sum2mPKd>:
    1200:	test   %rdi,%rdi
    1203:	je     121c <_Z4sum2mPKd+0x1c>
    1205:	lea    -0x1(%rdi),%rcx
    1209:	mov    %edi,%eax
    120b:	and    $0x3,%eax
    120e:	cmp    $0x3,%rcx
    1212:	jae    1220 <_Z4sum2mPKd+0x20>
    1214:	xorpd  %xmm0,%xmm0
    1218:	xor    %ecx,%ecx
    121a:	jmp    1270 <_Z4sum2mPKd+0x70>
    121c:	xorps  %xmm0,%xmm0
    121f:	ret
    1220:	and    $0xfffffffffffffffc,%rdi
    1224:	xorpd  %xmm0,%xmm0
    1228:	xor    %ecx,%ecx
    122a:	nopw   0x0(%rax,%rax,1)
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
    1275:	lea    (%rsi,%rcx,8),%rcx
    1279:	xor    %edx,%edx
    127b:	nopl   0x0(%rax,%rax,1)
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
     {}},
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
     {}},
    {"ClangKernelCalledOutOfLine",
     "    1005:\tmov    $0x989680,%edi\n"
     "    100a:\tcall   1200 <_Z4sum2mPKd>\n",
     {}, clang_sum2},
    {"TwoScalarAccumulators",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1009:\tpxor   %xmm1,%xmm1\n"
     "    1010:\tmovsd  (%rbx),%xmm2\n"
     "    1014:\tmovsd  0x8(%rbx),%xmm3\n"
     "    1019:\taddsd  %xmm2,%xmm2\n"
     "    101d:\taddsd  %xmm2,%xmm0\n"
     "    1021:\taddsd  %xmm3,%xmm3\n"
     "    1025:\taddsd  %xmm3,%xmm1\n"
     "    1029:\tadd    $0x10,%rbx\n"
     "    102d:\tcmp    %rbp,%rbx\n"
     "    1030:\tjne    1010 <main+0x10>\n"
     "    1032:\taddsd  %xmm1,%xmm0\n",
     {Problem::SecondAccumulator}},
    {"TermsPairedBeforeTheSum",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovsd  (%rbx),%xmm2\n"
     "    1014:\tmovsd  0x8(%rbx),%xmm3\n"
     "    1019:\taddsd  %xmm2,%xmm2\n"
     "    101d:\taddsd  %xmm3,%xmm3\n"
     "    1021:\taddsd  %xmm3,%xmm2\n"
     "    1025:\taddsd  %xmm2,%xmm0\n"
     "    1029:\tadd    $0x10,%rbx\n"
     "    102d:\tcmp    %rbp,%rbx\n"
     "    1030:\tjne    1010 <main+0x10>\n",
     {Problem::TermsAddedTogether}},
    {"SummedFirstDoubledAfter",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovsd  (%rbx),%xmm2\n"
     "    1014:\taddsd  %xmm2,%xmm0\n"
     "    1018:\tadd    $0x8,%rbx\n"
     "    101c:\tcmp    %rbp,%rbx\n"
     "    1020:\tjne    1010 <main+0x10>\n"
     "    1022:\taddsd  %xmm0,%xmm0\n",
     {Problem::UndoubledElement}},
    {"FusedMultiplyAdd",
     "    1005:\tvxorpd %xmm0,%xmm0,%xmm0\n"
     "    1010:\tvmovsd (%rbx),%xmm2\n"
     "    1014:\tvfmadd231sd %xmm1,%xmm2,%xmm0\n"
     "    1019:\tadd    $0x8,%rbx\n"
     "    101d:\tcmp    %rbp,%rbx\n"
     "    1020:\tjne    1010 <main+0x10>\n",
     {Problem::FusedMultiplyAdd}},
    {"SumKeptOnTheStack",
     "    1010:\tmovsd  (%rbx),%xmm1\n"
     "    1014:\taddsd  %xmm1,%xmm1\n"
     "    1018:\tmovsd  -0x8(%rbp),%xmm0\n"
     "    101d:\taddsd  %xmm1,%xmm0\n"
     "    1021:\tmovsd  %xmm0,-0x8(%rbp)\n"
     "    1026:\tadd    $0x8,%rbx\n"
     "    102a:\tcmp    %rbp,%rbx\n"
     "    102d:\tjne    1010 <main+0x10>\n",
     {Problem::SumInMemory}},
    {"FillInsideTheTimedRegion",
     "    1005:\tcall   1f10 <rand@plt>\n"
     "    100a:\tmov    $0x989680,%edi\n"
     "    100f:\tcall   1200 <_Z4sum2mPKd>\n",
     {Problem::CallInTimedRegion}, clang_sum2},
    {"NoKernelBetweenTheReadings",
     "    1005:\tmov    %rax,%rbx\n",
     {Problem::NoKernel}},
    {"IndirectJumpIsNotUnderstood",
     "    1005:\tjmp    *%rax\n",
     {Problem::NotUnderstood}},
    {"ThirdClockCallIsNotUnderstood",
     "    1005:\tcall   1f00 <clock@plt>\n",
     {Problem::ClockReadings}},
    // g++ for AVX-512 targets doubles eight elements at once and moves each
    // lane down with valignq and vextractf64x2 before adding it on its own.
    {"GccAvx512LanesMovedDownOneByOne",
     "    1005:\tvxorpd %xmm4,%xmm4,%xmm4\n"
     "    1010:\tvmovapd 0x0(%r13),%zmm6\n"
     "    1017:\tadd    $0x40,%r13\n"
     "    101b:\tvaddpd %zmm6,%zmm6,%zmm1\n"
     "    1021:\tvalignq $0x3,%ymm1,%ymm1,%ymm2\n"
     "    1028:\tvaddsd %xmm4,%xmm1,%xmm3\n"
     "    102c:\tvunpckhpd %xmm1,%xmm1,%xmm0\n"
     "    1030:\tvaddsd %xmm3,%xmm0,%xmm0\n"
     "    1034:\tvextractf64x2 $0x1,%ymm1,%xmm3\n"
     "    103b:\tvextractf64x4 $0x1,%zmm1,%ymm1\n"
     "    1042:\tvaddsd %xmm3,%xmm0,%xmm0\n"
     "    1046:\tvaddsd %xmm2,%xmm0,%xmm0\n"
     "    104a:\tvunpckhpd %xmm1,%xmm1,%xmm2\n"
     "    104e:\tvaddsd %xmm1,%xmm0,%xmm0\n"
     "    1052:\tvaddsd %xmm2,%xmm0,%xmm0\n"
     "    1056:\tvextractf64x2 $0x1,%ymm1,%xmm2\n"
     "    105d:\tvalignq $0x3,%ymm1,%ymm1,%ymm1\n"
     "    1064:\tvaddsd %xmm2,%xmm0,%xmm0\n"
     "    1068:\tvaddsd %xmm1,%xmm0,%xmm4\n"
     "    106c:\tcmp    %r12,%r13\n"
     "    106f:\tjne    1010 <main+0x10>\n"
     "    1071:\tvmovsd %xmm4,-0x38(%rbp)\n"
     "    1076:\tvzeroupper\n",
     {}},
    // g++ -funroll-loops: a count taken modulo the unrolling picks where to
    // jump into a run of straight copies of the step, before the loop.
    {"GccUnrolledWithJumpsIntoTheCopies",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1009:\tcmp    $0x1,%rax\n"
     "    100d:\tje     1020 <main+0x20>\n"
     "    1010:\tmovsd  (%r12),%xmm1\n"
     "    1016:\tadd    $0x8,%r12\n"
     "    101a:\taddsd  %xmm1,%xmm1\n"
     "    101e:\taddsd  %xmm1,%xmm0\n"
     "    1020:\tmovsd  (%r12),%xmm2\n"
     "    1026:\tadd    $0x8,%r12\n"
     "    102a:\taddsd  %xmm2,%xmm2\n"
     "    102e:\taddsd  %xmm2,%xmm0\n"
     "    1032:\tcmp    %rbp,%r12\n"
     "    1035:\tje     1070 <main+0x70>\n"
     "    1040:\tmovsd  (%r12),%xmm3\n"
     "    1046:\tmovsd  0x8(%r12),%xmm4\n"
     "    104d:\tadd    $0x10,%r12\n"
     "    1051:\taddsd  %xmm3,%xmm3\n"
     "    1055:\taddsd  %xmm0,%xmm3\n"
     "    1059:\taddsd  %xmm4,%xmm4\n"
     "    105d:\taddsd  %xmm3,%xmm4\n"
     "    1061:\tmovapd %xmm4,%xmm0\n"
     "    1065:\tcmp    %rbp,%r12\n"
     "    1068:\tjne    1040 <main+0x40>\n"
     "    1070:\tmovsd  %xmm0,0x8(%rsp)\n",
     {}},
    // The start reading kept on the stack across the kernel's call.
    {"StartReadingKeptOnTheStack",
     "    1005:\tmov    %rax,0x8(%rsp)\n"
     "    100a:\tmov    $0x989680,%edi\n"
     "    100f:\tcall   1200 <_Z4sum2mPKd>\n"
     "    1014:\tmovsd  %xmm0,0x10(%rsp)\n",
     {}, clang_sum2},
    {"IntegerLoopBesideTheKernel",
     "    1005:\tmov    $0x989680,%edi\n"
     "    100a:\tcall   1200 <_Z4sum2mPKd>\n"
     "    100f:\tmov    $0xf4240,%eax\n"
     "    1014:\tsub    $0x1,%eax\n"
     "    1017:\tjne    1014 <main+0x14>\n",
     {Problem::LoopThatIsNotTheKernel}, clang_sum2},
    {"StoreBesideTheKernel",
     "    1005:\tmovl   $0x1,0x2f00(%rip)\n"
     "    100f:\tmov    $0x989680,%edi\n"
     "    1014:\tcall   1200 <_Z4sum2mPKd>\n",
     {Problem::StoreInTimedRegion}, clang_sum2},
    // The sum written out at every step, as to a volatile sink.
    {"SumStoredAtEveryStep",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovsd  (%rbx),%xmm1\n"
     "    1014:\taddsd  %xmm1,%xmm1\n"
     "    1018:\taddsd  %xmm1,%xmm0\n"
     "    101c:\tmovsd  %xmm0,0x2f00(%rip)\n"
     "    1024:\tadd    $0x8,%rbx\n"
     "    1028:\tcmp    %rbp,%rbx\n"
     "    102b:\tjne    1010 <main+0x10>\n",
     {Problem::StoreInTimedRegion}},
    {"TimestampCounterReadBesideTheKernel",
     "    1005:\trdtsc\n"
     "    1007:\tmov    $0x989680,%edi\n"
     "    100c:\tcall   1200 <_Z4sum2mPKd>\n",
     {Problem::OtherWorkInTimedRegion}, clang_sum2},
    {"KernelCalledTwice",
     "    1005:\tmov    $0x989680,%edi\n"
     "    100a:\tcall   1200 <_Z4sum2mPKd>\n"
     "    100f:\tmovsd  %xmm0,0x8(%rsp)\n"
     "    1015:\tmov    $0x989680,%edi\n"
     "    101a:\tcall   1200 <_Z4sum2mPKd>\n",
     {Problem::MoreThanOnePass}, clang_sum2},
    {"KernelCalledInALoop",
     "    1005:\tmov    $0x2,%ebx\n"
     "    100a:\tmov    $0x989680,%edi\n"
     "    100f:\tcall   1200 <_Z4sum2mPKd>\n"
     "    1014:\tsub    $0x1,%ebx\n"
     "    1017:\tjne    100a <main+0xa>\n",
     {Problem::MoreThanOnePass}, clang_sum2},
    // Each turn of the outer loop starts a new sum and runs the whole pass.
    {"InlinedKernelInsideAnotherLoop",
     "    1005:\tmov    $0x2,%ebx\n"
     "    100a:\tpxor   %xmm0,%xmm0\n"
     "    100e:\tmov    %r12,%rax\n"
     "    1010:\tmovsd  (%rax),%xmm1\n"
     "    1014:\tadd    $0x8,%rax\n"
     "    1018:\taddsd  %xmm1,%xmm1\n"
     "    101c:\taddsd  %xmm1,%xmm0\n"
     "    1020:\tcmp    %rbp,%rax\n"
     "    1023:\tjne    1010 <main+0x10>\n"
     "    1025:\tsub    $0x1,%ebx\n"
     "    1028:\tjne    100a <main+0xa>\n",
     {Problem::MoreThanOnePass}},
    {"SinglePrecisionSum",
     "    1005:\tpxor   %xmm0,%xmm0\n"
     "    1010:\tmovss  (%rbx),%xmm1\n"
     "    1014:\taddss  %xmm1,%xmm1\n"
     "    1018:\taddss  %xmm1,%xmm0\n"
     "    101c:\tadd    $0x4,%rbx\n"
     "    1020:\tcmp    %rbp,%rbx\n"
     "    1023:\tjne    1010 <main+0x10>\n",
     {Problem::SinglePrecision}},
};

class Disassembly : public testing::TestWithParam<Shape> {};

TEST_P(Disassembly, IsJudgedByWhatTheTimedRegionDoes)
{
    const Shape &s = GetParam();
    Verdict v = check_timed_region(program(s));
    expect_verdict(v, s.any_of);
}

INSTANTIATE_TEST_SUITE_P(Cases, Disassembly, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape> &i) { return std::string(i.param.name); });

} // namespace
