// The check's text layer on its own: register names, memory operands, the
// spellings objdump versions and build flags give the same instruction, and
// which class of the table each instruction falls into.
#include "disassembly.h"
#include "flow.h"
#include "values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every name of each register, written out here rather than derived, so that
// a slip in the library's table shows.
struct RegisterNames {
    // From q to b the width halves: 64, 32, 16, then the low 8 bits. h is bits 8 to 15, which only
    // the first four registers can name; for the others it is the empty string.
    const char *q, *d, *w, *b, *h;
};
const RegisterNames registers[] = {
    {"rax", "eax", "ax", "al", "ah"},    {"rcx", "ecx", "cx", "cl", "ch"},    {"rdx", "edx", "dx", "dl", "dh"},
    {"rbx", "ebx", "bx", "bl", "bh"},    {"rsp", "esp", "sp", "spl", ""},     {"rbp", "ebp", "bp", "bpl", ""},
    {"rsi", "esi", "si", "sil", ""},     {"rdi", "edi", "di", "dil", ""},     {"r8", "r8d", "r8w", "r8b", ""},
    {"r9", "r9d", "r9w", "r9b", ""},     {"r10", "r10d", "r10w", "r10b", ""}, {"r11", "r11d", "r11w", "r11b", ""},
    {"r12", "r12d", "r12w", "r12b", ""}, {"r13", "r13d", "r13w", "r13b", ""}, {"r14", "r14d", "r14w", "r14b", ""},
    {"r15", "r15d", "r15w", "r15b", ""},
};

// The number that gpr gives the 64-bit name is the reference. The narrower names must give the
// same number with their own width, and gpr_name must turn that number back into the 64-bit name.
// No particular numbering is demanded here, only that no two registers share one.
TEST(RegisterTable, EveryNameOfEveryRegisterIsThatRegister)
{
    std::vector<int> seen;
    for (const RegisterNames &r : registers) {
        // %al and %ah are both 8 bits wide and belong to the same register, so only the high flag
        // tells them apart.
        struct {
            const char *name;
            int bits;
            bool high;
        } names[] = {{r.q, 64, false}, {r.d, 32, false}, {r.w, 16, false}, {r.b, 8, false}, {r.h, 8, true}};
        int num = gpr(std::string("%") + r.q).num;
        // Stops the test here, so a negative number, which means no register, never reaches
        // gpr_name.
        ASSERT_GE(num, 0) << r.q;
        EXPECT_STREQ(gpr_name(num), r.q);
        seen.push_back(num);
        for (auto &n : names) {
            // An empty name stands for a high byte the register does not have; without the skip a
            // bare "%" would be looked up and fail the test.
            if (!*n.name)
                continue;
            Gpr g = gpr(std::string("%") + n.name);
            EXPECT_EQ(g.num, num) << "%" << n.name << " is not %" << r.q;
            EXPECT_EQ(g.bits, n.bits) << "%" << n.name;
            EXPECT_EQ(g.high, n.high) << "%" << n.name;
        }
    }
    // std::unique only drops neighbours that are equal, so the numbers must be sorted first. With
    // no duplicate it returns the old end; one repeated number makes it return an earlier
    // position.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two registers share a number";
}

TEST(RegisterTable, WhatIsNoGeneralRegister)
{
    // A negative num is how gpr says no. The list mixes registers of other kinds, near misses such
    // as %r8l for %r8b, a name without its percent sign, an immediate, a memory operand that
    // merely contains a register, and an empty operand.
    for (const char *op : {"%rip", "%eip", "%xmm0", "%r16", "%r8l", "%sl", "%k1", "%fs", "rax", "$0x1", "(%rax)", ""})
        EXPECT_LT(gpr(op).num, 0) << op;
}

TEST(RegisterTable, VectorRegistersAreOneRegisterAtEveryWidth)
{
    // The xmm and ymm registers are the low parts of the zmm register with the same number, so a
    // write through one name changes what the others read. Numbers stop at 31, and an operand with
    // a mask attached, like %xmm1{%k1}, is refused rather than read as register 1.
    struct {
        const char *op;
        int num;
    } cases[] = {{"%xmm0", 0},  {"%ymm0", 0},  {"%zmm0", 0},  {"%xmm15", 15}, {"%ymm31", 31},
                 {"%xmm32", -1}, {"%mm0", -1}, {"%k1", -1},   {"%xmm", -1},   {"%xmm1{%k1}", -1}};
    for (auto &c : cases)
        EXPECT_EQ(vreg(c.op), c.num) << c.op;
}

TEST(MemoryOperand, BaseIndexScaleAndSegment)
{
    // Absent base or index is -1, not 0, because 0 is %rax: (%rax) gives base 0 and index -1. The
    // bare numbers 1 and 3 are %rcx and %rbx. Scale is 1 when none is written, and a %rip operand
    // sets the rip flag while base stays -1.
    struct {
        const char *op;
        bool ok;
        int base, index, scale;
        bool rip;
        const char *seg;
    } cases[] = {
        {"0x8(%rsi,%rcx,8)", true, rsi, 1, 8, false, ""},
        {"-0x10(%rsi,%rax,8)", true, rsi, 0, 8, false, ""},
        {"(%rax)", true, 0, -1, 1, false, ""},
        {"0x0(%rbp,%rbx,8)", true, rbp, 3, 8, false, ""},
        {"(%rbx,%rbp,1)", true, 3, rbp, 1, false, ""},
        {"0x404040(,%rbp,8)", true, -1, rbp, 8, false, ""},
        {"0x2f00(%rip)", true, -1, -1, 1, true, ""},
        {"*0x2fe2(%rip)", true, -1, -1, 1, true, ""},
        {"%fs:0x28", true, -1, -1, 1, false, "fs"},
        {"(%eax)", false, -1, -1, 1, false, ""},   // a 32-bit address: not this program's
        {"(%rax,%rcx,3)", false, 0, 1, 1, false, ""},
    };
    for (auto &c : cases) {
        Mem m = mem(c.op);
        EXPECT_EQ(m.ok, c.ok) << c.op;
        // For a refused operand only ok is checked, so the remaining values in those rows are
        // filler. The last row is refused because x86 can only scale an index by 1, 2, 4 or 8.
        if (!c.ok || !m.ok)
            continue;
        EXPECT_EQ(m.base, c.base) << c.op;
        EXPECT_EQ(m.index, c.index) << c.op;
        EXPECT_EQ(m.scale, c.scale) << c.op;
        EXPECT_EQ(m.rip, c.rip) << c.op;
        EXPECT_EQ(m.seg, c.seg) << c.op;
    }
}

// One instruction as objdump versions and flags spell it.
struct Spelling {
    // The instruction without its address, and what objdump prints after the # sign, passed
    // separately as parse_insn takes them.
    const char *text, *comment;
    const char *mnem;
    // In the order written, with repeats kept: data16 data16 cs gives three entries.
    std::vector<std::string> prefixes;
    const char *sym; // the function a call or jump names
    // True when the operand is the destination address itself, false when the destination comes
    // from a register or memory, or there is none.
    bool direct;
    unsigned long target;
};

TEST(Spellings, OldAndNewObjdumpAndEveryBranchHint)
{
    // The mnemonic keeps its suffix, so callq stays callq and code that asks what an instruction
    // does has to accept both spellings. Prefixes are taken off the front, which leaves jmp as the
    // mnemonic of bnd jmp.
    const Spelling cases[] = {
        {"call   1030 <clock@plt>", "", "call", {}, "clock@plt", true, 0x1030},
        {"callq  1030 <clock@plt>", "", "callq", {}, "clock@plt", true, 0x1030},
        {"jmpq   1187 <main+0xe7>", "", "jmpq", {}, "main+0xe7", true, 0x1187},
        {"bnd jmp 1187 <main+0xe7>", "", "jmp", {"bnd"}, "main+0xe7", true, 0x1187},
        {"notrack jmp *%rax", "", "jmp", {"notrack"}, "", false, 0},
        // -fno-plt: the call goes through the GOT; only the comment names it.
        {"call   *0x2fe2(%rip)        ", " 3fd8 <clock@GLIBC_2.2.5>", "call", {}, "clock@GLIBC_2.2.5", false, 0},
        {"bnd call *0x2fe2(%rip)", " 3fd8 <clock@GLIBC_2.2.5>", "call", {"bnd"}, "clock@GLIBC_2.2.5", false, 0},
        {"cs nopw 0x0(%rax,%rax,1)", "", "nopw", {"cs"}, "", false, 0},
        {"data16 cs nopw 0x0(%rax,%rax,1)", "", "nopw", {"data16", "cs"}, "", false, 0},
        {"data16 data16 cs nopw 0x0(%rax,%rax,1)", "", "nopw", {"data16", "data16", "cs"}, "", false, 0},
        {"bnd ret", "", "ret", {"bnd"}, "", false, 0},
        {"retq", "", "retq", {}, "", false, 0},
    };
    for (const Spelling &c : cases) {
        Insn i = parse_insn(c.text, c.comment);
        EXPECT_EQ(i.mnem, c.mnem) << c.text;
        EXPECT_EQ(i.prefixes, c.prefixes) << c.text;
        EXPECT_EQ(i.sym, c.sym) << c.text;
        EXPECT_EQ(i.direct, c.direct) << c.text;
        // Only a direct call or jump has a target to compare; the 0 in the other rows is filler.
        if (c.direct) {
            EXPECT_EQ(i.target, c.target) << c.text;
        }
    }
}

TEST(Spellings, TheRoleOfACallOrJumpDoesNotDependOnTheSpelling)
{
    EXPECT_TRUE(calls(parse_insn("callq  1030 <clock@plt>"), "clock"));
    EXPECT_TRUE(calls(parse_insn("call   *0x2fe2(%rip)", " 3fd8 <clock@GLIBC_2.2.5>"), "clock"));
    EXPECT_FALSE(calls(parse_insn("call   1040 <clockx@plt>"), "clock"));
    EXPECT_TRUE(calls_kernel(parse_insn("callq  1200 <_Z4sum2mPKd>")));
    // A clone the compiler made of the function carries a suffix after the mangled name and still
    // counts as the kernel.
    EXPECT_TRUE(calls_kernel(parse_insn("call   1200 <_Z4sum2mPKd.constprop.0>")));
    EXPECT_TRUE(is_uncond_jump(parse_insn("jmpq   1187 <main+0xe7>")));
    EXPECT_TRUE(is_uncond_jump(parse_insn("bnd jmp 1187 <main+0xe7>")));
    // A conditional jump can fall through to the next instruction, so it must not count as
    // unconditional.
    EXPECT_FALSE(is_uncond_jump(parse_insn("jne    1187 <main+0xe7>")));
    EXPECT_TRUE(ends_flow(parse_insn("retq")));
    EXPECT_TRUE(ends_flow(parse_insn("bnd ret")));
}

// clang with -fno-plt loads clock's address from the GOT once and calls it
// through a register: the call is clock's only while the register still holds it.
TEST(Spellings, ACallThroughARegisterIsNamedWhileTheRegisterHoldsTheAddress)
{
    // A write to any part of the register ends the naming: mov to %ebx clears all of %rbx, and xor
    // on %bl changes its low byte. In the last row je goes to 1020 and from there back to 100b,
    // while the fall-through path pops %rbx first. The two paths meet at the second call, and
    // since only one still holds clock's address, the call stays unnamed.
    struct {
        const char *between; // instructions between the two calls
        const char *reg;
        bool second_named;
        const char *after; // further instructions, after the return
    } cases[] = {
        {"    1008:\tmov    %rax,%r14\n", "%rbx", true, ""},
        {"    1008:\tmov    $0x0,%ebx\n", "%rbx", false, ""},
        {"    1008:\txor    %bl,%bl\n", "%rbx", false, ""},
        {"    1008:\tnopw   0x0(%rax,%rax,1)\n", "%rbx", true, ""},
        {"    1008:\tmov    %rax,%r14\n", "%rax", false, ""}, // the first call's result is in %rax
        // On one path of two the register is restored from the stack.
        {"    1008:\tje     1020 <main+0x20>\n    100a:\tpop    %rbx\n", "%rbx", false, "    1020:\tjmp    100b <main+0xb>\n"},
    };
    for (auto &c : cases) {
        std::string r = c.reg;
        // The load at 1000 fills the register, the call at 1006 uses it, the row's instructions
        // start at 1008, and the second call is at 100b. The after text follows the ret, so it is
        // reached only by a jump.
        std::string text = "0000000000001000 <main>:\n"
                           "    1000:\tmov    0x2d24(%rip)," + r + "        # 3fc0 <clock@GLIBC_2.2.5>\n"
                           "    1006:\tcall   *" + r + "\n" + c.between +
                           "    100b:\tcall   *" + r + "\n"
                           "    100d:\tret\n" + c.after;
        auto fs = parse(text);
        // A reference, so the names that the next call fills in are seen in f.code below.
        Function &f = fs["main"];
        name_calls_through_registers(f);
        std::vector<const Insn *> calls_made;
        for (auto &i : f.code)
            if (is_call(i))
                calls_made.push_back(&i);
        // Both calls must have been found before they are indexed below.
        ASSERT_EQ(calls_made.size(), 2u) << c.between;
        EXPECT_TRUE(calls(*calls_made[0], "clock")) << c.between;
        EXPECT_EQ(calls(*calls_made[1], "clock"), c.second_named) << c.between;
    }
}

TEST(Parse, FunctionsAndTheirInstructionsOnly)
{
    // Holds what objdump prints around the code as well: the file's format line, a section
    // heading, blank lines, and the "..." it writes for skipped zeros. None of these may become a
    // function or an instruction.
    const std::string text = "\n/tmp/a.out:     file format elf64-x86-64\n\n\nDisassembly of section .text:\n\n"
                             "0000000000001040 <main>:\n"
                             "    1040:\tendbr64\n"
                             "    1044:\tcall   *0x2f8e(%rip)        # 3fd8 <clock@GLIBC_2.2.5>\n"
                             "    104a:\tret\n"
                             "\t...\n\n"
                             "0000000000001200 <_Z4sum2mPKd>:\n"
                             "    1200:\txorpd  %xmm0,%xmm0\n";
    auto fs = parse(text);
    ASSERT_EQ(fs.size(), 2u);
    // Three, not four: the "..." after ret adds nothing. The check also guards the index 1 used
    // next.
    ASSERT_EQ(fs["main"].code.size(), 3u);
    EXPECT_EQ(fs["main"].code[1].addr, 0x1044u);
    EXPECT_EQ(fs["main"].code[1].sym, "clock@GLIBC_2.2.5");
    ASSERT_EQ(fs["_Z4sum2mPKd"].code.size(), 1u);
    EXPECT_EQ(fs["_Z4sum2mPKd"].code[0].ops, (std::vector<std::string>{"%xmm0", "%xmm0"}));
}

// Where the table's rows could catch one another's instructions.
TEST(Table, EachInstructionFallsIntoItsClass)
{
    // Many rows are near twins that differ only in operands. pxor of a register with itself is a
    // zero, with another register integer vector work. movq is a vector move if either side is a
    // vector register, otherwise an integer move. xchg %ax,%ax is padding, while xchg %rax,%rbx is
    // work.
    struct {
        const char *text;
        Class cls;
    } cases[] = {
        {"nop", Class::Padding},
        {"nopl   0x0(%rax)", Class::Padding},
        {"cs nopw 0x0(%rax,%rax,1)", Class::Padding},
        {"data16 cs nopw 0x0(%rax,%rax,1)", Class::Padding},
        {"nopw   %cs:0x0(%rax,%rax,1)", Class::Padding},
        {"xchg   %ax,%ax", Class::Padding},
        {"endbr64", Class::Padding},
        {"xchg   %rax,%rbx", Class::OtherWork},
        {"pxor   %xmm0,%xmm0", Class::VectorZero},
        {"vxorpd %xmm3,%xmm3,%xmm3", Class::VectorZero},
        {"pxor   %xmm1,%xmm0", Class::IntegerVector},
        {"paddq  0x0(%rbp,%rbx,8),%xmm2", Class::IntegerVector},
        {"xorpd  %xmm1,%xmm0", Class::OtherFp},
        {"psrldq $0x8,%xmm1", Class::VectorMove},
        {"movq   %xmm0,%rbp", Class::VectorMove},
        {"movq   %rbp,%xmm0", Class::VectorMove},
        {"movq   $0x0,0x8(%rsp)", Class::IntMove},
        {"movsd  (%rsi,%rcx,8),%xmm1", Class::VectorMove},
        {"movslq %edi,%rax", Class::IntMove},
        {"movzbl %al,%eax", Class::IntMove},
        {"lea    0x8(%rsi),%rax", Class::Address},
        {"imul   %r8,%rax", Class::IntArith},
        {"shr    %rdx", Class::IntArith},
        {"addq   $0x1,(%rsp)", Class::IntArith},
        {"cmp    %rcx,%rdi", Class::Compare},
        {"testb  $0x1,%dil", Class::Compare},
        {"addsd  %xmm1,%xmm0", Class::FpAdd},
        {"vaddpd %zmm6,%zmm6,%zmm1", Class::FpAdd},
        {"vfmadd231sd %xmm1,%xmm2,%xmm0", Class::FusedMultiplyAdd},
        {"divsd  0xff7(%rip),%xmm0", Class::OtherFp},
        {"cvtsi2sd %eax,%xmm0", Class::OtherFp},
        {"div    %rcx", Class::OtherWork},
        {"rdtsc", Class::OtherWork},
        {"fldl   0x8(%rsp)", Class::OtherWork},
        {"vzeroupper", Class::VectorUpper},
        {"sete   %al", Class::NotInTable},
        {"cmovne %rdx,%rax", Class::NotInTable},
        {"prefetcht0 0x200(%rsi)", Class::NotInTable},
        {"rep stos %rax,%es:(%rdi)", Class::NotInTable},
    };
    // The classes are compared by name so that a failure prints readable names beside the
    // instruction.
    for (auto &c : cases)
        EXPECT_STREQ(class_name(classify(parse_insn(c.text))), class_name(c.cls)) << c.text;
}

} // namespace
