// The ELF reader and the decoder: what they make of the program as built,
// of instructions whose implicit operands matter, and of malformed files;
// and the table of semantics the decoded instructions are run by.
#include "decode/decode.h"
#include "elf/elf_file.h"
#include "model/machine_state.h"
#include "model/semantics.h"
#include "decode_test_paths.h"
#include "helpers.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace sumcheck;

namespace {

// The calls a function makes, by the name they reach, in its code's order.
std::vector<std::string> calls_in(const Program &p, const std::string &function)
{
    const Symbol *s = p.elf().defined(function);
    std::vector<std::string> names;
    if (!s)
        return names;
    for (uint64_t a = s->value; a < s->value + s->size;) {
        auto r = p.at(a);
        if (!r.ok())
            break;
        const Insn &i = *r.value;
        uint64_t slot = 0;
        if (i.is_call() && i.relative)
            names.push_back(p.name_at(i.target).empty() ? p.stub_import(i.target) : p.name_at(i.target));
        // -fno-plt: the call goes through the GOT slot itself.
        else if (i.is_call() && !i.operands.empty() && i.op(0).kind == Operand::Kind::Memory &&
                 rip_address(i, i.op(0), &slot))
            names.push_back(p.slot_import(slot));
        a = i.next();
    }
    return names;
}

TEST(ElfReader, FindsTheProgramsFunctionsImportsAndEntry)
{
    auto p = Program::load(TEST_SUM_EXE);
    ASSERT_TRUE(p.ok()) << p.error;
    const Elf &elf = p.value.elf();
    EXPECT_NE(p.value.function("main"), 0u);
    ASSERT_TRUE(p.value.at(elf.entry).ok()) << "the entry point is not decodable code";
    bool clock_slot = false;
    for (const auto &slot : elf.imports)
        clock_slot |= slot.second == "clock";
    EXPECT_TRUE(clock_slot) << "no GOT slot named clock";
    auto calls = calls_in(p.value, "main");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "clock"), 2) << "main's calls through the PLT or the GOT are not named";
}

TEST(ElfReader, MissingAndNonElfFilesAreErrors)
{
    EXPECT_FALSE(read_elf_file("/nonexistent/test_sum").ok());
    EXPECT_FALSE(read_elf_file("/").ok());
    const uint8_t text[] = "#!/bin/sh\necho not a program\n";
    EXPECT_FALSE(read_elf(text, sizeof text).ok());
    EXPECT_FALSE(read_elf(nullptr, 0).ok());
}

// Each case breaks one field of the real program's headers.
struct Corruption {
    const char *name;
    void (*apply)(std::vector<uint8_t> &);
};

Elf64_Ehdr &header(std::vector<uint8_t> &b) { return *reinterpret_cast<Elf64_Ehdr *>(b.data()); }
Elf64_Shdr &section_header(std::vector<uint8_t> &b, unsigned k)
{
    return *reinterpret_cast<Elf64_Shdr *>(b.data() + header(b).e_shoff + k * sizeof(Elf64_Shdr));
}
// The first section of a type, by index.
unsigned first_of(std::vector<uint8_t> &b, uint32_t type)
{
    for (unsigned k = 0; k < header(b).e_shnum; ++k)
        if (section_header(b, k).sh_type == type)
            return k;
    return 0;
}

const Corruption corruptions[] = {
    {"a 32-bit class", [](std::vector<uint8_t> &b) { b[EI_CLASS] = ELFCLASS32; }},
    {"another machine", [](std::vector<uint8_t> &b) { header(b).e_machine = EM_AARCH64; }},
    {"an object file", [](std::vector<uint8_t> &b) { header(b).e_type = ET_REL; }},
    {"section headers past the end", [](std::vector<uint8_t> &b) { header(b).e_shoff = b.size() - 10; }},
    {"section headers wrapping around", [](std::vector<uint8_t> &b) { header(b).e_shoff = ~0ull - 100; }},
    {"program headers past the end", [](std::vector<uint8_t> &b) { header(b).e_phoff = b.size(); }},
    {"section headers of another size", [](std::vector<uint8_t> &b) { header(b).e_shentsize = 32; }},
    {"names' table out of range", [](std::vector<uint8_t> &b) { header(b).e_shstrndx = header(b).e_shnum; }},
    {"a section past the end",
     [](std::vector<uint8_t> &b) { section_header(b, first_of(b, SHT_SYMTAB)).sh_size = b.size(); }},
    {"a section's size wrapping around",
     [](std::vector<uint8_t> &b) { section_header(b, first_of(b, SHT_DYNSYM)).sh_offset = ~0ull - 8; }},
    {"symbols of another size",
     [](std::vector<uint8_t> &b) { section_header(b, first_of(b, SHT_SYMTAB)).sh_entsize = 16; }},
    {"symbols' strings not a string table",
     [](std::vector<uint8_t> &b) { section_header(b, first_of(b, SHT_SYMTAB)).sh_link = 0; }},
    {"relocations naming a symbol past the table",
     [](std::vector<uint8_t> &b) {
         auto &rela = section_header(b, first_of(b, SHT_RELA));
         reinterpret_cast<Elf64_Rela *>(b.data() + rela.sh_offset)->r_info = ELF64_R_INFO(1u << 30, R_X86_64_GLOB_DAT);
     }},
};

TEST(ElfReader, EachBrokenFieldIsAnErrorNotARead)
{
    const auto good = file_bytes(TEST_SUM_EXE);
    ASSERT_GT(good.size(), sizeof(Elf64_Ehdr));
    ASSERT_TRUE(read_elf(good.data(), good.size()).ok());
    for (const Corruption &c : corruptions) {
        auto bytes = good;
        c.apply(bytes);
        auto r = read_elf(bytes.data(), bytes.size());
        EXPECT_FALSE(r.ok()) << c.name << " was read as a program";
    }
}

// Whether a build names a dynamic loader, which decides whether anything can
// be preloaded into its run: the program does, and the same bytes with that
// one program header made a note do not; a file that cannot be read names none.
TEST(ElfReader, TheDynamicLoaderIsFoundFromTheProgramHeaders)
{
    auto good = file_bytes(TEST_SUM_EXE);
    auto elf = read_elf(good.data(), good.size());
    ASSERT_TRUE(elf.ok()) << elf.error;
    EXPECT_TRUE(elf.value.interpreted());
    EXPECT_TRUE(dynamically_linked(TEST_SUM_EXE));
    auto bytes = good;
    auto *ph = reinterpret_cast<Elf64_Phdr *>(bytes.data() + header(bytes).e_phoff);
    int changed = 0;
    for (unsigned k = 0; k < header(bytes).e_phnum; ++k)
        if (ph[k].p_type == PT_INTERP) {
            ph[k].p_type = PT_NOTE;
            ++changed;
        }
    ASSERT_EQ(changed, 1);
    auto without = read_elf(bytes.data(), bytes.size());
    ASSERT_TRUE(without.ok()) << without.error;
    EXPECT_FALSE(without.value.interpreted());
    EXPECT_FALSE(dynamically_linked("/nonexistent/test_sum"));
    EXPECT_FALSE(dynamically_linked("/etc/passwd"));
}

TEST(ElfReader, EveryTruncationIsAnErrorOrAModelWithinTheBytesLeft)
{
    const auto good = file_bytes(TEST_SUM_EXE);
    // Every cut through the headers, then cuts through the rest of the file.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < std::min<size_t>(good.size(), 4096); ++n)
        cuts.push_back(n);
    for (size_t n = 4096; n < good.size(); n += good.size() / 64 + 1)
        cuts.push_back(n);
    for (size_t n : cuts) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        auto r = read_elf(cut.data(), cut.size());
        if (!r.ok())
            continue;
        size_t available;
        const uint8_t *code = r.value.code(r.value.entry, &available);
        if (code) {
            EXPECT_LE(code + available, cut.data() + cut.size()) << "cut at " << n;
        }
    }
}

// Which bytes the file alone decides: those one loaded segment maps and no
// other reaches, and of those the read-only ones within its file content.
// The segments: read-only with a zeroed tail, writable, and two read-only
// ones that overlap, beside a note over the first that maps nothing.
TEST(ElfReader, OnlyBytesOneReadOnlySegmentAloneMapsAreTheFiles)
{
    std::vector<uint8_t> image(48);
    for (size_t k = 0; k < image.size(); ++k)
        image[k] = static_cast<uint8_t>(k);
    Elf elf;
    elf.bytes = image.data();
    elf.size = image.size();
    elf.segments = {
        {PT_LOAD, PF_R, 0, 0x1000, 16, 32},
        {PT_LOAD, PF_R | PF_W, 16, 0x2000, 16, 16},
        {PT_LOAD, PF_R, 32, 0x3000, 16, 16},
        {PT_LOAD, PF_R, 40, 0x3008, 8, 8},
        {PT_NOTE, PF_R, 0, 0x1000, 48, 48},
    };
    struct Case {
        const char *name;
        uint64_t addr, size;
        int sole;   // index in segments, or -1
        int offset; // of read_only's bytes in the image, or -1
    } cases[] = {
        {"at a segment's start", 0x1000, 8, 0, 0},
        {"ending where its file content ends", 0x1008, 8, 0, 8},
        {"running into the zeroed tail", 0x100c, 8, 0, -1},
        {"wholly in the zeroed tail", 0x1018, 4, 0, -1},
        {"starting before the segment", 0x0ffc, 8, 0, -1},
        {"in a writable segment", 0x2000, 8, 1, -1},
        {"before an overlap", 0x3000, 4, 2, 32},
        {"reaching into an overlap", 0x3004, 8, -1, -1},
        {"inside an overlap", 0x3008, 4, -1, -1},
        {"where nothing is mapped", 0x5000, 8, -1, -1},
        {"just past a segment's end", 0x1020, 8, -1, -1},
    };
    for (const Case &c : cases) {
        const Segment *sole = elf.sole_segment(c.addr, c.size);
        EXPECT_EQ(sole ? sole - elf.segments.data() : -1, c.sole) << c.name;
        const uint8_t *b = elf.read_only(c.addr, c.size);
        EXPECT_EQ(b ? b - image.data() : -1, c.offset) << c.name;
    }
}

// How an instruction reaches a register, named by its full register.
struct Reach {
    ZydisRegister reg;
    uint8_t access;
};

struct DecodeCase {
    const char *name;
    std::vector<uint8_t> bytes;
    ZydisMnemonic mnemonic;
    std::vector<Reach> reaches;
};

const uint8_t R = Read, W = Write;
const DecodeCase decode_cases[] = {
    // One-operand forms read and write %rdx:%rax though their text names neither.
    {"mul %rcx", {0x48, 0xf7, 0xe1}, ZYDIS_MNEMONIC_MUL,
     {{ZYDIS_REGISTER_RAX, R | W}, {ZYDIS_REGISTER_RDX, W}, {ZYDIS_REGISTER_RCX, R}}},
    {"imul %rcx", {0x48, 0xf7, 0xe9}, ZYDIS_MNEMONIC_IMUL,
     {{ZYDIS_REGISTER_RAX, R | W}, {ZYDIS_REGISTER_RDX, W}}},
    {"div %rcx", {0x48, 0xf7, 0xf1}, ZYDIS_MNEMONIC_DIV,
     {{ZYDIS_REGISTER_RAX, R | W}, {ZYDIS_REGISTER_RDX, R | W}, {ZYDIS_REGISTER_RCX, R}}},
    // The conversion only reads %rax; it writes the low lane of %xmm0 and
    // keeps the upper one, so it reads the vector register too.
    {"cvtsi2sd %rax, %xmm0", {0xf2, 0x48, 0x0f, 0x2a, 0xc0}, ZYDIS_MNEMONIC_CVTSI2SD,
     {{ZYDIS_REGISTER_RAX, R}, {ZYDIS_REGISTER_ZMM0, R | W}}},
    {"call *%rax", {0xff, 0xd0}, ZYDIS_MNEMONIC_CALL, {{ZYDIS_REGISTER_RAX, R}, {ZYDIS_REGISTER_RSP, R | W}}},
    {"xchg %rax, %rcx", {0x48, 0x91}, ZYDIS_MNEMONIC_XCHG, {{ZYDIS_REGISTER_RAX, R | W}, {ZYDIS_REGISTER_RCX, R | W}}},
    {"cmpxchg %rcx, (%rdi)", {0x48, 0x0f, 0xb1, 0x0f}, ZYDIS_MNEMONIC_CMPXCHG,
     {{ZYDIS_REGISTER_RCX, R}, {ZYDIS_REGISTER_RDI, R}}},
    {"bzhi %rcx, %rax, %rax", {0xc4, 0xe2, 0xf0, 0xf5, 0xc0}, ZYDIS_MNEMONIC_BZHI,
     {{ZYDIS_REGISTER_RAX, R | W}, {ZYDIS_REGISTER_RCX, R}}},
    // A register used to address memory is read, not written.
    {"mulsd (%rax), %xmm1", {0xf2, 0x0f, 0x59, 0x08}, ZYDIS_MNEMONIC_MULSD,
     {{ZYDIS_REGISTER_RAX, R}, {ZYDIS_REGISTER_ZMM1, R | W}}},
};

TEST(Decoder, OperandsExplicitAndImplicitWithTheirAccess)
{
    for (const DecodeCase &c : decode_cases) {
        auto r = decode_one(c.bytes.data(), c.bytes.size(), 0x1000);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        EXPECT_EQ(r.value.mnemonic, c.mnemonic) << c.name;
        EXPECT_EQ(r.value.length, c.bytes.size()) << c.name;
        for (const Reach &reach : c.reaches) {
            uint8_t got = register_access(r.value, reach.reg) & (Read | Write);
            EXPECT_EQ(got, reach.access) << c.name << ": " << ZydisRegisterGetString(reach.reg);
        }
    }
}

TEST(Decoder, MemoryOperandsAreReadOrWrittenAsTheProcessorDoes)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        uint8_t access;
    } cases[] = {
        {"mul (%rax)", {0x48, 0xf7, 0x20}, Read},
        {"fldl (%rax)", {0xdd, 0x00}, Read},
        {"movsd %xmm0, (%rax)", {0xf2, 0x0f, 0x11, 0x00}, Write},
        {"addq $1, (%rax)", {0x48, 0x83, 0x00, 0x01}, Read | Write},
    };
    for (const Case &c : cases) {
        auto r = decode_one(c.bytes.data(), c.bytes.size(), 0);
        ASSERT_TRUE(r.ok()) << c.name;
        uint8_t memory = 0;
        for (const Operand &op : r.value.operands)
            if (op.kind == Operand::Kind::Memory && !op.mem.address_only)
                memory |= op.access & (Read | Write);
        EXPECT_EQ(memory, c.access) << c.name;
    }
}

TEST(Decoder, FlagsBranchTargetsAndInvalidBytes)
{
    const uint8_t adc[] = {0x48, 0x11, 0xc8};
    auto a = decode_one(adc, sizeof adc, 0);
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a.value.flags_read & ZYDIS_CPUFLAG_CF) << "adc reads the carry";

    const uint8_t jne[] = {0x75, 0xf0}; // back 16 bytes from its end
    auto j = decode_one(jne, sizeof jne, 0x2000);
    ASSERT_TRUE(j.ok());
    EXPECT_TRUE(j.value.is_conditional() && j.value.relative);
    EXPECT_EQ(j.value.target, 0x2002u - 16);
    EXPECT_TRUE(j.value.flags_read & ZYDIS_CPUFLAG_ZF);

    const uint8_t invalid[] = {0x06}; // push %es: none in 64-bit mode
    EXPECT_FALSE(decode_one(invalid, sizeof invalid, 0).ok());
    const uint8_t cut[] = {0x48, 0x8b}; // a mov without its ModRM byte
    EXPECT_FALSE(decode_one(cut, sizeof cut, 0).ok());
    EXPECT_FALSE(decode_one(nullptr, 0, 0).ok());
}

// The text messages show, made only when asked for, from the bytes the
// instruction was decoded from and at its own address: a branch's target
// and a RIP-relative operand are where the instruction is, and a copy made
// before the text or after it says the same.
TEST(Decoder, TextIsTheInstructionAtItsAddress)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint64_t addr;
        const char *text;
    } cases[] = {
        {{0x48, 0x05, 0x00, 0x01, 0x00, 0x00}, 0x1000, "add $0x100, %rax"},
        {{0x75, 0xf0}, 0x2000, "jnz 0x0000000000001FF2"},
        {{0xe8, 0x00, 0x10, 0x00, 0x00}, 0x401000, "call 0x0000000000402005"},
        {{0xf2, 0x0f, 0x10, 0x05, 0x10, 0x00, 0x00, 0x00}, 0x401000, "movsdq 0x0000000000401018, %xmm0"},
        {{0x62, 0xf1, 0xfd, 0x49, 0x58, 0xc1}, 0, "vaddpd %zmm1, %zmm0, %zmm0 {%k1}"},
    };
    for (const Case &c : cases) {
        // Bytes past the instruction's end are not its own.
        std::vector<uint8_t> bytes = c.bytes;
        bytes.insert(bytes.end(), {0x0f, 0x0b});
        auto r = decode_one(bytes.data(), bytes.size(), c.addr);
        ASSERT_TRUE(r.ok()) << c.text;
        const Insn before = r.value;
        EXPECT_EQ(r.value.text(), c.text);
        const Insn after = r.value;
        EXPECT_EQ(before.text(), c.text);
        EXPECT_EQ(after.text(), c.text);
        // Made from the instruction's own copy of its bytes, not the
        // buffer it was decoded from.
        auto unread = decode_one(bytes.data(), bytes.size(), c.addr);
        ASSERT_TRUE(unread.ok());
        bytes.assign(bytes.size(), 0x90);
        EXPECT_EQ(unread.value.text(), c.text);
    }
}

// Two families that claim one mnemonic would leave the second's rules
// unused, whichever the table was filled by first.
TEST(Semantics, NoMnemonicHasTwoHandlers)
{
    std::string twice;
    for (ZydisMnemonic m : semantics().conflicts())
        twice += std::string(" ") + ZydisMnemonicGetString(m);
    EXPECT_EQ(twice, "");
}

// Every fused multiply-add Zydis knows, by the names its families share
// (FMA3's 132, 213 and 231 orders, AMD's four-operand FMA4, the negated,
// alternating and half-precision forms), is judged as one: missing from the
// list, it would pass for other work on the sum, not a term left unrounded.
TEST(Semantics, EveryFusedMultiplyAddIsOne)
{
    int found = 0;
    for (int k = 1; k <= ZYDIS_MNEMONIC_MAX_VALUE; ++k) {
        const auto m = static_cast<ZydisMnemonic>(k);
        const std::string name = ZydisMnemonicGetString(m);
        bool fused = false;
        for (const char *family : {"vfmadd", "vfmsub", "vfnmadd", "vfnmsub"})
            fused |= name.rfind(family, 0) == 0;
        if (!fused)
            continue;
        ++found;
        EXPECT_TRUE(semantics()[m].has(FusedMultiplyAdd) && semantics()[m].handler) << name;
    }
    EXPECT_GT(found, 100) << "Zydis names its fused multiply-adds otherwise";
    // And as the decoder gives them from their encodings.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"vfmadd231sd %xmm2, %xmm1, %xmm0", {0xc4, 0xe2, 0xf1, 0xb9, 0xc2}},
        {"vfmaddsd %xmm0, %xmm2, %xmm1, %xmm0", {0xc4, 0xe3, 0xf1, 0x6b, 0xc0, 0x20}},
        {"vfnmsub213pd %ymm2, %ymm1, %ymm0", {0xc4, 0xe2, 0xf5, 0xae, 0xc2}},
    };
    for (const Case &c : cases) {
        auto r = decode_one(c.bytes.data(), c.bytes.size(), 0);
        ASSERT_TRUE(r.ok()) << c.name;
        EXPECT_TRUE(semantics()[r.value.mnemonic].has(FusedMultiplyAdd)) << c.name;
    }
}

// Each conditional branch of the decoder's, by every encoding of its
// opcode, the count's (loop, jrcxz, jecxz) too, runs as a branch: one
// missing would leave the flags unread and the path lost.
TEST(Semantics, EveryConditionalBranchRunsAsOne)
{
    std::vector<std::vector<uint8_t>> encodings;
    for (uint8_t op = 0x70; op <= 0x7f; ++op)
        encodings.push_back({op, 0x10});
    for (uint8_t op = 0x80; op <= 0x8f; ++op)
        encodings.push_back({0x0f, op, 0x10, 0, 0, 0});
    for (uint8_t op = 0xe0; op <= 0xe3; ++op)
        encodings.push_back({op, 0x10});
    encodings.push_back({0x67, 0xe3, 0x10});
    std::set<ZydisMnemonic> seen;
    for (const auto &bytes : encodings) {
        auto r = decode_one(bytes.data(), bytes.size(), 0x1000);
        ASSERT_TRUE(r.ok()) << std::hex << int(bytes[0]) << " " << int(bytes[1]);
        const Insn &i = r.value;
        ASSERT_TRUE(i.is_conditional()) << ZydisMnemonicGetString(i.mnemonic);
        seen.insert(i.mnemonic);
        EXPECT_TRUE(semantics()[i.mnemonic].handler) << ZydisMnemonicGetString(i.mnemonic);
        EXPECT_EQ(semantics()[i.mnemonic].role, Role::Branch) << ZydisMnemonicGetString(i.mnemonic);
    }
    EXPECT_EQ(seen.size(), 16u + 5u);
}

// vzeroupper and vzeroall name no operand, yet write every register a VEX
// encoding can name: vzeroupper clears lanes 2 and up of zmm0-15, vzeroall
// all their lanes, and neither touches zmm16-31. A lane left as it was would
// be a value the machine believes known that the processor has zeroed.
TEST(Semantics, VzeroupperAndVzeroallClearWhatTheProcessorClears)
{
    auto program = Program::load(TEST_SUM_EXE);
    ASSERT_TRUE(program.ok()) << program.error;
    const std::vector<uint8_t> vzeroupper = {0xc5, 0xf8, 0x77}, vzeroall = {0xc5, 0xfc, 0x77};
    // vextractf128 $1, %ymm1, %xmm2: reads lanes 2 and 3 of %ymm1.
    const std::vector<uint8_t> extract = {0xc4, 0xe3, 0x7d, 0x19, 0xca, 0x01};
    struct Case {
        const char *name;
        const std::vector<uint8_t> &bytes;
        size_t first_cleared; // lanes of zmm0-15 from this one up are zero after it
    } cases[] = {{"vzeroupper", vzeroupper, 2}, {"vzeroall", vzeroall, 0}};
    for (const Case &c : cases) {
        Machine machine(program.value);
        Core m(machine);
        for (unsigned r = 0; r < 32; ++r)
            for (unsigned k = 0; k < 8; ++k)
                m.set_lane(r, k, Lane::of(Lane::Kind::Elem, int64_t(r * 8 + k)));
        auto zero = decode_one(c.bytes.data(), c.bytes.size(), 0x1000);
        ASSERT_TRUE(zero.ok()) << c.name;
        ASSERT_EQ(zero.value.mnemonic, c.name == std::string("vzeroupper") ? ZYDIS_MNEMONIC_VZEROUPPER
                                                                            : ZYDIS_MNEMONIC_VZEROALL);
        ASSERT_TRUE(execute(machine, zero.value)) << c.name;
        for (unsigned r = 0; r < 32; ++r)
            for (unsigned k = 0; k < 8; ++k) {
                const Lane kept = Lane::of(Lane::Kind::Elem, int64_t(r * 8 + k));
                const Lane want = r < 16 && k >= c.first_cleared ? Lane::constant(0) : kept;
                EXPECT_EQ(m.lane(r, k), want) << c.name << ": zmm" << r << " lane " << k;
            }
        // An upper lane read after it is the zero, not the element it held.
        auto x = decode_one(extract.data(), extract.size(), 0x1003);
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(execute(machine, x.value)) << c.name;
        EXPECT_EQ(m.lane(2, 0), Lane::constant(0)) << c.name;
        EXPECT_EQ(m.lane(2, 1), Lane::constant(0)) << c.name;
    }
}

} // namespace
