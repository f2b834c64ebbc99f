/*
 * Turns x86-64 machine code into Insn records through Zydis and serves them by address from an ELF
 * file. Program::at looks in its cache first; on a miss it takes the bytes from the ELF image, has
 * decode_one decode them and keeps the result. The later helpers work on those records: they
 * follow import stubs, resolve RIP-relative addresses and reduce registers to their widest form,
 * so that al, eax and rax count as one. The cache is filled from const methods without a lock, so
 * threads sharing a Program need one of their own.
 */
#include "decode.h"

#include <elf.h>

#include <cstring>

namespace sumcheck {

namespace {

// The decoder and the formatter are stateless once set up: one of each.
struct Zydis {
    ZydisDecoder decoder;
    ZydisFormatter formatter;
    Zydis()
    {
        ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
        ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_ATT);
    }
};

// Built on the first call and shared from then on; the language makes that first construction
// happen once even when threads race to it.
const Zydis &zydis()
{
    static const Zydis z;
    return z;
}

Operand convert(const ZydisDecodedOperand &o)
{
    Operand op;
    // The Access values are defined as Zydis's own action bits, so the mask is copied without
    // translation.
    op.access = o.actions;
    // An implicit operand is written in the instruction's text even where its
    // encoding names it nowhere: add $0x100, %rax in the accumulator's short
    // form (48 05 imm32) is the same two-operand add as any other.
    op.visible = o.visibility == ZYDIS_OPERAND_VISIBILITY_EXPLICIT || o.visibility == ZYDIS_OPERAND_VISIBILITY_IMPLICIT;
    op.width = o.size;
    op.element_width = o.element_size;
    op.element_count = o.element_count;
    op.element_type = o.element_type;
    switch (o.type) {
    case ZYDIS_OPERAND_TYPE_REGISTER:
        op.kind = Operand::Kind::Register;
        op.reg = o.reg.value;
        break;
    case ZYDIS_OPERAND_TYPE_MEMORY:
        op.kind = Operand::Kind::Memory;
        op.mem.segment = o.mem.segment;
        op.mem.base = o.mem.base;
        op.mem.index = o.mem.index;
        op.mem.scale = o.mem.scale;
        // With 0 for a missing displacement, address arithmetic can add it unconditionally.
        op.mem.disp = o.mem.disp.has_displacement ? o.mem.disp.value : 0;
        op.mem.address_only = o.mem.type == ZYDIS_MEMOP_TYPE_AGEN;
        break;
    case ZYDIS_OPERAND_TYPE_POINTER:
        op.kind = Operand::Kind::Pointer;
        op.imm = o.ptr.offset;
        break;
    default:
        op.kind = Operand::Kind::Immediate;
        // The raw 64 bits: a signed -1 reads as 0xffffffffffffffff. For a relative branch this is
        // the encoded offset; the absolute address is in Insn::target.
        op.imm = o.imm.value.u;
        break;
    }
    return op;
}

} // namespace

// Counts up to the first hidden operand, so it depends on decode_one keeping the visible ones in
// front.
size_t Insn::visible_count() const
{
    size_t n = 0;
    while (n < operands.size() && operands[n].visible)
        ++n;
    return n;
}

Result<Insn> decode_one(const uint8_t *bytes, size_t available, uint64_t addr)
{
    ZydisDecodedInstruction d;
    ZydisDecodedOperand ops[ZYDIS_MAX_OPERAND_COUNT];
    if (!bytes || !ZYAN_SUCCESS(ZydisDecoderDecodeFull(&zydis().decoder, bytes, available, &d, ops)))
        return failure<Insn>("no valid instruction at " + std::to_string(addr));
    Insn insn;
    insn.addr = addr;
    insn.length = d.length;
    insn.mnemonic = d.mnemonic;
    insn.category = d.meta.category;
    insn.operand_width = d.operand_width;
    insn.encoding = d.encoding;
    insn.attributes = d.attributes;
    // Without flag information both masks stay 0. Flags left undefined count as written, since
    // their earlier value cannot be relied on afterwards.
    if (d.cpu_flags) {
        insn.flags_read = d.cpu_flags->tested;
        insn.flags_written = d.cpu_flags->modified | d.cpu_flags->set_0 | d.cpu_flags->set_1 | d.cpu_flags->undefined;
    }
    std::vector<Operand> hidden;
    for (unsigned k = 0; k < d.operand_count; ++k) {
        Operand op = convert(ops[k]);
        // Zydis lists an EVEX write mask right after the destination. For a masked zmm0 = zmm1 +
        // zmm2 it gives zmm0, k1, zmm1, zmm2; this leaves zmm0, zmm1, zmm2 visible and puts k1
        // last. A mask register that is itself the destination, as in a compare, stands at index 0
        // and stays visible.
        if (op.visible && op.kind == Operand::Kind::Register && ZydisRegisterGetClass(op.reg) == ZYDIS_REGCLASS_MASK &&
            d.encoding == ZYDIS_INSTRUCTION_ENCODING_EVEX && k == 1) {
            insn.mask = op.reg;
            op.visible = false;
            hidden.push_back(op);
        } else {
            insn.operands.push_back(op);
        }
    }
    // Appending keeps the visible operands in front, as visible_count needs, while register_access
    // still finds the mask.
    insn.operands.insert(insn.operands.end(), hidden.begin(), hidden.end());
    for (unsigned k = 0; k < d.operand_count_visible; ++k) {
        // The offset counts from the end of the instruction: `eb 05` at 0x1000 is 2 bytes long and
        // goes to 0x1000 + 2 + 5 = 0x1007.
        if (ops[k].type == ZYDIS_OPERAND_TYPE_IMMEDIATE && ops[k].imm.is_relative) {
            ZyanU64 target;
            if (ZYAN_SUCCESS(ZydisCalcAbsoluteAddress(&d, &ops[k], addr, &target))) {
                insn.relative = true;
                insn.target = target;
            }
        }
    }
    std::memcpy(insn.bytes_, bytes, d.length);
    return success(std::move(insn));
}

const std::string &Insn::text() const
{
    if (formatted_)
        return text_;
    // Set before the attempt, so a failure is not retried and the text stays empty.
    formatted_ = true;
    ZydisDecodedInstruction d;
    ZydisDecodedOperand ops[ZYDIS_MAX_OPERAND_COUNT];
    char text[256];
    if (ZYAN_SUCCESS(ZydisDecoderDecodeFull(&zydis().decoder, bytes_, length, &d, ops)) &&
        ZYAN_SUCCESS(ZydisFormatterFormatInstruction(&zydis().formatter, &d, ops, d.operand_count_visible, text,
                                                     sizeof text, addr, nullptr)))
        text_ = text;
    return text_;
}

Result<Program> Program::from_elf(Elf elf)
{
    Program p;
    p.elf_ = std::move(elf);
    // Undefined symbols have no code here. When several names share an address, emplace keeps the
    // first one met.
    for (const auto &s : p.elf_.symbols)
        if (s.type == STT_FUNC && s.shndx != SHN_UNDEF && !s.name.empty())
            p.names_.emplace(s.value, s.name);
    return success(std::move(p));
}

Result<Program> Program::load(const std::string &path)
{
    auto elf = read_elf_file(path);
    if (!elf.ok())
        return failure<Program>(elf.error);
    return from_elf(std::move(elf.value));
}

// The returned pointer stays valid as more instructions are decoded, because unordered_map does
// not move its elements when it grows. Failures are not cached: they are worked out again on each
// request, and decoded() stays false for them.
Result<const Insn *> Program::at(uint64_t addr) const
{
    auto it = cache_.find(addr);
    if (it != cache_.end())
        return success<const Insn *>(&it->second);
    size_t available;
    const uint8_t *bytes = elf_.code(addr, &available);
    if (!bytes)
        return failure<const Insn *>("address " + std::to_string(addr) + " is not in the program's code");
    auto r = decode_one(bytes, available, addr);
    if (!r.ok())
        return failure<const Insn *>(r.error);
    return success<const Insn *>(&cache_.emplace(addr, std::move(r.value)).first->second);
}

// A symbol that exists but is not a function gives 0 as well.
uint64_t Program::function(const std::string &name) const
{
    const Symbol *s = elf_.defined(name);
    return s && s->type == STT_FUNC ? s->value : 0;
}

std::string Program::name_at(uint64_t addr) const
{
    auto it = names_.find(addr);
    return it == names_.end() ? "" : it->second;
}

std::string Program::slot_import(uint64_t slot) const
{
    auto it = elf_.imports.find(slot);
    return it == elf_.imports.end() ? "" : it->second;
}

std::string Program::stub_import(uint64_t target) const
{
    // A stub is at most an endbr64 and then `jmp *slot(%rip)`.
    for (int step = 0; step < 2; ++step) {
        auto r = at(target);
        if (!r.ok())
            return "";
        const Insn &i = *r.value;
        if (i.mnemonic == ZYDIS_MNEMONIC_ENDBR64) {
            target = i.next();
            continue;
        }
        uint64_t slot;
        if (i.is_jump() && i.visible_count() == 1 && i.op(0).kind == Operand::Kind::Memory && rip_address(i, i.op(0), &slot))
            return slot_import(slot);
        return "";
    }
    return "";
}

// The displacement counts from the next instruction: at 0x1000, with length 6 and displacement
// 0x2fda, the address is 0x1006 + 0x2fda = 0x3fe0. Negative displacements work through unsigned
// wraparound. `address` is written only on success.
bool rip_address(const Insn &insn, const Operand &op, uint64_t *address)
{
    if (op.kind != Operand::Kind::Memory || op.mem.base != ZYDIS_REGISTER_RIP || op.mem.index != ZYDIS_REGISTER_NONE)
        return false;
    *address = insn.next() + static_cast<uint64_t>(op.mem.disp);
    return true;
}

// Vector registers map by number, so xmm3 and ymm3 both become zmm3; others go to their enclosing
// register, as ah to rax. One with no wider register comes back unchanged.
ZydisRegister full_register(ZydisRegister r)
{
    ZydisRegisterClass c = ZydisRegisterGetClass(r);
    if (c == ZYDIS_REGCLASS_XMM || c == ZYDIS_REGCLASS_YMM || c == ZYDIS_REGCLASS_ZMM)
        return static_cast<ZydisRegister>(ZYDIS_REGISTER_ZMM0 + ZydisRegisterGetId(r));
    ZydisRegister wide = ZydisRegisterGetLargestEnclosing(ZYDIS_MACHINE_MODE_LONG_64, r);
    return wide == ZYDIS_REGISTER_NONE ? r : wide;
}

// `full` must already be in the form full_register returns, or nothing matches. Hidden operands
// count too. Base and index are reads even when the memory is written: storing rdx to
// (%rax,%rcx,8) reads all three.
uint8_t register_access(const Insn &insn, ZydisRegister full)
{
    uint8_t access = 0;
    for (const auto &op : insn.operands) {
        if (op.kind == Operand::Kind::Register && op.reg != ZYDIS_REGISTER_NONE && full_register(op.reg) == full)
            access |= op.access;
        if (op.kind == Operand::Kind::Memory) {
            for (ZydisRegister r : {op.mem.base, op.mem.index})
                if (r != ZYDIS_REGISTER_NONE && r != ZYDIS_REGISTER_RIP && full_register(r) == full)
                    access |= Read;
        }
    }
    return access;
}

// A register counts by its class, not by what the instruction uses of it: for a scalar addsd, an
// xmm operand gives 2 and a 64-bit memory operand 1.
unsigned lanes_of(const Operand &op)
{
    if (op.kind == Operand::Kind::Register) {
        switch (ZydisRegisterGetClass(op.reg)) {
        case ZYDIS_REGCLASS_XMM: return 2;
        case ZYDIS_REGCLASS_YMM: return 4;
        case ZYDIS_REGCLASS_ZMM: return 8;
        default: return 1;
        }
    }
    return op.width >= 128 ? op.width / 64 : 1;
}

} // namespace sumcheck
