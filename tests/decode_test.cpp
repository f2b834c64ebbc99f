// The ELF reader and the decoder: what they make of the program as built,
// of instructions whose implicit operands matter, and of malformed files.
#include "decode.h"
#include "elf_file.h"
#include "decode_test_paths.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace sumcheck;

namespace {

std::vector<uint8_t> file_bytes(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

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

} // namespace
