// Instructions as the decoder (Zydis) gives them: every operand, explicit,
// implicit and hidden, with its reads and writes and width, the flags read
// and written, and the target of a relative branch. This is the check's one
// model of what an instruction reads and writes; text is made only for
// messages.
#pragma once

#include "elf/elf_file.h"
#include "result.h"

#include <Zydis/Zydis.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sumcheck {

enum Access : uint8_t {
    Read = ZYDIS_OPERAND_ACTION_READ,
    Write = ZYDIS_OPERAND_ACTION_WRITE,
    MaybeRead = ZYDIS_OPERAND_ACTION_CONDREAD,
    MaybeWrite = ZYDIS_OPERAND_ACTION_CONDWRITE,
};

struct Operand {
    enum class Kind : uint8_t { Register, Memory, Immediate, Pointer };
    Kind kind = Kind::Register;
    uint8_t access = 0;    // Access bits
    bool visible = false;  // written in the instruction's text
    uint16_t width = 0;    // bits
    uint16_t element_width = 0, element_count = 0;
    ZydisElementType element_type = ZYDIS_ELEMENT_TYPE_INVALID;
    ZydisRegister reg = ZYDIS_REGISTER_NONE;
    struct {
        ZydisRegister segment = ZYDIS_REGISTER_NONE, base = ZYDIS_REGISTER_NONE, index = ZYDIS_REGISTER_NONE;
        uint8_t scale = 0;
        int64_t disp = 0;
        bool address_only = false; // lea: the address is computed, nothing is read
    } mem;
    uint64_t imm = 0;

    bool reads() const { return access & (Read | MaybeRead); }
    bool writes() const { return access & (Write | MaybeWrite); }
};

struct Insn {
    uint64_t addr = 0;
    uint8_t length = 0;
    ZydisMnemonic mnemonic = ZYDIS_MNEMONIC_INVALID;
    ZydisInstructionCategory category = ZYDIS_CATEGORY_INVALID;
    uint8_t operand_width = 0;
    ZydisInstructionEncoding encoding = ZYDIS_INSTRUCTION_ENCODING_LEGACY;
    std::vector<Operand> operands; // visible ones first, as Intel syntax orders them
    // An EVEX write mask (k0: none). It is kept out of the visible operands,
    // so that they read alike in every encoding, and listed after them.
    ZydisRegister mask = ZYDIS_REGISTER_NONE;
    uint32_t flags_read = 0, flags_written = 0;
    bool relative = false; // a branch or call with a target of its own
    uint64_t target = 0;
    uint64_t attributes = 0;

    uint64_t next() const { return addr + length; }
    bool is_call() const { return category == ZYDIS_CATEGORY_CALL; }
    bool is_return() const { return category == ZYDIS_CATEGORY_RET; }
    bool is_jump() const { return category == ZYDIS_CATEGORY_UNCOND_BR; }
    bool is_conditional() const { return category == ZYDIS_CATEGORY_COND_BR; }
    // The visible operands, destination first.
    const Operand &op(size_t k) const { return operands[k]; }
    size_t visible_count() const;
    // AT&T syntax, for messages only: formatted when first asked for, from
    // the instruction's bytes, so that decoding formats nothing.
    const std::string &text() const;

private:
    friend Result<Insn> decode_one(const uint8_t *bytes, size_t available, uint64_t addr);
    uint8_t bytes_[ZYDIS_MAX_INSTRUCTION_LENGTH] = {};
    mutable std::string text_;
    mutable bool formatted_ = false;
};

// Decodes one instruction at `addr` from `bytes` (at most `available` of them).
Result<Insn> decode_one(const uint8_t *bytes, size_t available, uint64_t addr);

// The build as the check sees it: its ELF file and its instructions, decoded
// once each, when first asked for.
class Program {
public:
    static Result<Program> load(const std::string &path);
    static Result<Program> from_elf(Elf elf);

    const Elf &elf() const { return elf_; }
    // The instruction at `addr`, or the reason there is none.
    Result<const Insn *> at(uint64_t addr) const;
    // Whether the instruction at `addr` has been asked for: after a run of
    // the model machine, whether its path reached it.
    bool decoded(uint64_t addr) const { return cache_.count(addr) != 0; }
    // A function's address from the symbol tables, or 0.
    uint64_t function(const std::string &name) const;
    // The imported name a call reaches at `target`: a PLT (or .plt.sec) stub
    // that jumps through a named GOT slot. "" when it is not such a stub.
    std::string stub_import(uint64_t target) const;
    // The imported name of a GOT slot, or "".
    std::string slot_import(uint64_t slot) const;
    // The name of the function that starts at `addr`, or "".
    std::string name_at(uint64_t addr) const;

private:
    Elf elf_;
    mutable std::unordered_map<uint64_t, Insn> cache_;
    std::unordered_map<uint64_t, std::string> names_;
};

// A register's full 64-bit (or vector: its widest) register.
ZydisRegister full_register(ZydisRegister r);
// How an instruction accesses a register, through any operand at any width
// (as address parts of a memory operand too): Access bits.
uint8_t register_access(const Insn &insn, ZydisRegister full);
// How many 64-bit lanes an operand holds: a vector register's whole size,
// or what a memory operand covers (at least one).
unsigned lanes_of(const Operand &op);
// The RIP-relative address a memory operand refers to, given its instruction.
bool rip_address(const Insn &insn, const Operand &op, uint64_t *address);

} // namespace sumcheck
