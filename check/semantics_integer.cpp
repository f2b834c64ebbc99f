// The general registers' arithmetic, on concrete integers and on offsets
// from the stack pointer or the start reading.
#include "machine_state.h"

namespace sumcheck {

namespace {

// Bases that an offset can be added to.
bool offsettable(Int a) { return a.base == Int::Base::Number || a.base == Int::Base::Stack || a.base == Int::Base::Start; }

Int add(Int a, Int b)
{
    if (a.is_number() && offsettable(b))
        return Int::of(b.base, static_cast<int64_t>(static_cast<uint64_t>(a.v) + static_cast<uint64_t>(b.v)));
    if (b.is_number() && offsettable(a))
        return Int::of(a.base, static_cast<int64_t>(static_cast<uint64_t>(a.v) + static_cast<uint64_t>(b.v)));
    return Int::unknown();
}

Int sub(Int a, Int b)
{
    // The end reading less the start: the ticks the pass took, as an
    // unsigned difference.
    if (a.base == Int::Base::End && b.base == Int::Base::Start && a.v == 0 && a.w == 0 && b.v == 0)
        return Int::of(Int::Base::Ticks, 1);
    if (b.is_number() && offsettable(a))
        return Int::of(a.base, static_cast<int64_t>(static_cast<uint64_t>(a.v) - static_cast<uint64_t>(b.v)));
    if (a.base == Int::Base::Thread && b.base == Int::Base::Thread)
        return a.v == b.v ? Int::number(0) : Int::unknown();
    if (offsettable(a) && a.base == b.base)
        return Int::number(static_cast<int64_t>(static_cast<uint64_t>(a.v) - static_cast<uint64_t>(b.v)));
    return Int::unknown();
}

// The stack pointer at main's entry, as a number: any address the ABI allows
// (16-byte aligned once the return address is pushed) gives the same layout,
// and this one is aligned to a page but for that address.
const int64_t stack_at_entry = (int64_t(1) << 46) - 8;

// The quotient a shift by p leaves of Ticks q times M's high half, where
// that is the ticks divided by q*d for one d: with k = 64 + p and e =
// M*d - 2^k in [0, d), x*M/2^k = x/d + x*e/(d*2^k), whose floor is x's
// quotient by d for every x up to X (the ticks divided by q) once X*e <
// 2^k. Unknown where no d is shown so.
Int reciprocal(int64_t q, uint64_t multiplier, unsigned p)
{
    using u128 = unsigned __int128;
    if (multiplier == 0 || q <= 0)
        return Int::unknown();
    const unsigned k = 64 + p;
    const u128 two_k = u128(1) << k;
    const u128 x_max = ~0ull / static_cast<uint64_t>(q);
    const u128 d0 = two_k / multiplier;
    for (u128 d = d0; d <= d0 + 1; ++d) {
        if (d == 0 || d >= (u128(1) << 62))
            continue;
        const u128 md = u128(multiplier) * d;
        if (md < two_k || md - two_k >= d)
            continue;
        if (x_max * (md - two_k) >= two_k)
            continue;
        const u128 qd = u128(q) * d;
        if (qd >= (u128(1) << 62))
            return Int::unknown();
        return Int::of(Int::Base::Ticks, static_cast<int64_t>(qd));
    }
    return Int::unknown();
}

Int logic(ZydisMnemonic mn, Int a, Int b, unsigned width)
{
    // A logical shift of the ticks' quotient divides it by a power of two.
    if (mn == ZYDIS_MNEMONIC_SHR && width == 64 && b.is_number()) {
        const unsigned count = static_cast<unsigned>(b.v & 63);
        if (a.base == Int::Base::Ticks)
            return count < 62 && a.v <= (int64_t(1) << (62 - count)) ? Int::of(Int::Base::Ticks, a.v << count)
                                                                      : Int::unknown();
        if (a.base == Int::Base::TicksHigh)
            return reciprocal(a.v, static_cast<uint64_t>(a.w), count);
    }
    if (mn == ZYDIS_MNEMONIC_AND && a.base == Int::Base::Stack && b.is_number() && width == 64) {
        Int r = logic(mn, Int::number(stack_at_entry + a.v), b, width);
        return Int::of(Int::Base::Stack, r.v - stack_at_entry);
    }
    if (!a.is_number() || !b.is_number())
        return Int::unknown();
    uint64_t x = static_cast<uint64_t>(a.v), y = static_cast<uint64_t>(b.v), r;
    unsigned count = static_cast<unsigned>(y & (width == 64 ? 63 : 31));
    uint64_t mask = width >= 64 ? ~0ull : (1ull << width) - 1;
    switch (mn) {
    case ZYDIS_MNEMONIC_AND: r = x & y; break;
    case ZYDIS_MNEMONIC_OR: r = x | y; break;
    case ZYDIS_MNEMONIC_XOR: r = x ^ y; break;
    case ZYDIS_MNEMONIC_SHL: r = x << count; break;
    case ZYDIS_MNEMONIC_SHR: r = (x & mask) >> count; break;
    case ZYDIS_MNEMONIC_SAR: {
        int64_t sx = width == 64 ? static_cast<int64_t>(x) : static_cast<int32_t>(static_cast<uint32_t>(x));
        r = static_cast<uint64_t>(sx >> count);
        break;
    }
    case ZYDIS_MNEMONIC_IMUL: r = x * y; break;
    default: return Int::unknown();
    }
    return Int::number(static_cast<int64_t>(r & mask));
}

bool is_rsp(const Operand &op) { return op.kind == Operand::Kind::Register && full_register(op.reg) == ZYDIS_REGISTER_RSP; }

// Walking the array or its index by a constant stride, or a bound's count.
void walk_role(Machine &m, const Insn &i, bool constant_step)
{
    if (is_rsp(i.op(0)))
        m.role = Role::Unjustified, m.unjustified = Problem::OtherWorkInTimedRegion;
    else if (constant_step && i.op(0).kind == Operand::Kind::Register)
        m.role = Role::Walk;
}

void set_flags(Machine &m, Flags::Op op, Int a, Int b, unsigned width, bool carry = true)
{
    m.s.flags.op = op;
    m.s.flags.a = a;
    m.s.flags.b = b;
    m.s.flags.width = static_cast<uint8_t>(width);
    m.s.flags.carry = carry;
}

bool zero_idiom(const Insn &i)
{
    return (i.mnemonic == ZYDIS_MNEMONIC_XOR || i.mnemonic == ZYDIS_MNEMONIC_SUB) &&
           i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register &&
           i.op(0).reg == i.op(1).reg;
}

bool arithmetic(Machine &m, const Insn &i)
{
    const unsigned w = i.op(0).width;
    Int a = m.read_int(i, i.op(0));
    // A shift by one names its count nowhere in its text: the decoder gives it.
    Int b = i.operands.size() > 1 && i.operands[1].reads() ? m.read_int(i, i.operands[1]) : Int::number(1);
    const bool imm = i.visible_count() < 2 || i.op(1).kind == Operand::Kind::Immediate;
    Int r;
    switch (i.mnemonic) {
    case ZYDIS_MNEMONIC_ADD:
    case ZYDIS_MNEMONIC_INC:
        r = add(a, b);
        set_flags(m, Flags::Op::Add, a, b, w, i.mnemonic == ZYDIS_MNEMONIC_ADD);
        walk_role(m, i, imm);
        break;
    case ZYDIS_MNEMONIC_SUB:
    case ZYDIS_MNEMONIC_DEC:
        r = sub(a, b);
        // The readings subtracted in 32 bits, where only an int is printed:
        // the low half of their difference.
        if (w == 32 && i.mnemonic == ZYDIS_MNEMONIC_SUB && i.op(0).kind == Operand::Kind::Register &&
            i.op(1).kind == Operand::Kind::Register &&
            m.reg(full_register(i.op(0).reg)).base == Int::Base::End && m.reg(full_register(i.op(0).reg)).v == 0 &&
            m.reg(full_register(i.op(1).reg)).base == Int::Base::Start && m.reg(full_register(i.op(1).reg)).v == 0)
            r = Int::of(Int::Base::TicksLow, 1);
        set_flags(m, Flags::Op::Sub, a, b, w, i.mnemonic == ZYDIS_MNEMONIC_SUB);
        walk_role(m, i, imm);
        break;
    case ZYDIS_MNEMONIC_NEG:
        m.note_fixed(a);
        r = sub(Int::number(0), a);
        set_flags(m, Flags::Op::Sub, Int::number(0), a, w);
        break;
    default:
        if (zero_idiom(i)) {
            r = Int::number(0);
        } else if (i.mnemonic == ZYDIS_MNEMONIC_OR && imm && w == 64 && a.is_number() && b.v > 0 &&
                   (static_cast<uint64_t>(a.v) & static_cast<uint64_t>(b.v)) == 0) {
            // An or into clear low bits adds: an offset into an aligned block.
            uint64_t modulus = 1;
            while (modulus <= static_cast<uint64_t>(b.v))
                modulus <<= 1;
            m.note_aligned(a, modulus);
            r = add(a, b);
            walk_role(m, i, true);
        } else if (i.mnemonic == ZYDIS_MNEMONIC_SHL && imm && w == 64) {
            r = logic(i.mnemonic, a, b, w); // a multiple of a stride is a stride
            walk_role(m, i, true);
        } else if (m.widened.count(i.addr) && a.base != Int::Base::Stack) {
            r = Int::unknown(); // a loop's own integer work, forgotten so that the loop can be run in one step
        } else {
            m.note_fixed(a);
            m.note_fixed(b);
            r = logic(i.mnemonic, a, b, w);
        }
        set_flags(m, Flags::Op::Logic, r, Int::number(0), w, true);
        if (i.mnemonic == ZYDIS_MNEMONIC_SHL || i.mnemonic == ZYDIS_MNEMONIC_SHR || i.mnemonic == ZYDIS_MNEMONIC_SAR) {
            // A shift by a count that masks to 0 leaves the flags as they were.
            const bool shifted = b.is_number() && (static_cast<uint64_t>(b.v) & (w == 64 ? 63u : 31u)) != 0;
            if (shifted && r.is_number())
                set_flags(m, Flags::Op::Shift, r, Int::number(0), w, false);
            else
                m.s.flags = Flags{};
        } else if (!r.known()) {
            m.s.flags = Flags{};
        }
        break;
    }
    if (w < 64)
        m.note_fixed(r); // 32-bit results wrap on their own: not a stride
    return m.write_int(i, i.op(0), r);
}

// not: no flags, and -a - 1, a stride reversed.
bool complement(Machine &m, const Insn &i)
{
    Int a = m.read_int(i, i.op(0));
    Int r = a.is_number() ? Int::number(static_cast<int64_t>(~static_cast<uint64_t>(a.v))) : Int::unknown();
    if (i.op(0).width < 64)
        m.note_fixed(r);
    return m.write_int(i, i.op(0), r);
}

bool compare(Machine &m, const Insn &i)
{
    Int a = m.read_int(i, i.op(0)), b = m.read_int(i, i.op(1));
    const unsigned w = i.op(0).width;
    if (i.mnemonic == ZYDIS_MNEMONIC_CMP) {
        set_flags(m, Flags::Op::Sub, a, b, w);
    } else if (i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register &&
               i.op(0).reg == i.op(1).reg) {
        set_flags(m, Flags::Op::Logic, a, Int::number(0), w);
    } else {
        m.note_fixed(a);
        m.note_fixed(b);
        set_flags(m, Flags::Op::Logic, logic(ZYDIS_MNEMONIC_AND, a, b, w), Int::number(0), w);
    }
    m.role = Role::Compare;
    return true;
}

bool load_address(Machine &m, const Insn &i)
{
    const Operand &mem = i.op(1);
    Int r = m.address(i, mem);
    if (i.op(0).width < 64)
        m.note_fixed(r);
    // An address computed from the index or pointer: the walk, however scaled.
    if (!is_rsp(i.op(0)) && mem.mem.base != ZYDIS_REGISTER_RIP)
        m.role = Role::Walk;
    else if (is_rsp(i.op(0)))
        m.role = Role::Unjustified, m.unjustified = Problem::OtherWorkInTimedRegion;
    return m.write_int(i, i.op(0), r);
}

bool move(Machine &m, const Insn &i)
{
    const Operand &src = i.op(1);
    // A copy of an index or pointer, as the walk of an unrolled loop makes.
    if (src.kind == Operand::Kind::Register && i.op(0).kind == Operand::Kind::Register && src.width == 64 &&
        i.op(0).width == 64 && full_register(i.op(0).reg) != ZYDIS_REGISTER_RSP)
        m.role = Role::Walk;
    Int v = m.read_int(i, src);
    bool sign = i.mnemonic == ZYDIS_MNEMONIC_MOVSX || i.mnemonic == ZYDIS_MNEMONIC_MOVSXD;
    if (src.width < i.op(0).width && v.is_number() && sign) {
        unsigned s = 64 - src.width;
        v = Int::number((v.v << s) >> s);
    }
    if (src.width < i.op(0).width && !v.is_number() && v.base != Int::Base::Draw)
        v = Int::unknown();
    return m.write_int(i, i.op(0), v);
}

// mul and div of the ticks' quotient by a constant, after the end reading:
// the two ways the compilers divide it by 1000. Anything else is left to
// the generic rules.
bool ticks_arithmetic(Machine &m, const Insn &i, bool *handled)
{
    *handled = false;
    // mulx hi, lo, src (BMI2): %rdx times src, no flags; the high half is
    // written last, so that it is what a register named twice holds.
    if (m.after && i.mnemonic == ZYDIS_MNEMONIC_MULX && i.visible_count() == 3 && i.op(0).width == 64 &&
        i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register) {
        const Int rdx = m.s.gpr[2], src = m.read_int(i, i.op(2));
        const bool left = rdx.base == Int::Base::Ticks && src.is_number();
        const bool right = src.base == Int::Base::Ticks && rdx.is_number();
        if (!left && !right)
            return true;
        Int high = Int::of(Int::Base::TicksHigh, left ? rdx.v : src.v);
        high.w = left ? src.v : rdx.v;
        m.set_reg(i.op(1).reg, Int::unknown());
        m.set_reg(i.op(0).reg, high);
        *handled = true;
        return true;
    }
    if (!m.after || i.visible_count() != 1 || i.op(0).width != 64)
        return true;
    const Int rax = m.s.gpr[0], rdx = m.s.gpr[2], other = m.read_int(i, i.op(0));
    if (i.mnemonic == ZYDIS_MNEMONIC_MUL) {
        const bool left = rax.base == Int::Base::Ticks && other.is_number();
        const bool right = other.base == Int::Base::Ticks && rax.is_number();
        if (!left && !right)
            return true;
        Int high = Int::of(Int::Base::TicksHigh, left ? rax.v : other.v);
        high.w = left ? other.v : rax.v;
        m.s.gpr[0] = Int::unknown();
        m.s.gpr[2] = high;
    } else {
        if (rax.base != Int::Base::Ticks || !rdx.is_number() || rdx.v != 0 || !other.is_number() || other.v <= 0)
            return true;
        const unsigned __int128 qd = static_cast<unsigned __int128>(rax.v) * static_cast<uint64_t>(other.v);
        m.s.gpr[0] = qd < (static_cast<unsigned __int128>(1) << 62) ? Int::of(Int::Base::Ticks, static_cast<int64_t>(qd))
                                                                    : Int::unknown();
        m.s.gpr[2] = Int::unknown();
    }
    m.s.flags = Flags{};
    *handled = true;
    return true;
}

} // namespace

bool execute_integer(Machine &m, const Insn &i, bool *handled)
{
    *handled = true;
    if (i.mnemonic == ZYDIS_MNEMONIC_MUL || i.mnemonic == ZYDIS_MNEMONIC_DIV || i.mnemonic == ZYDIS_MNEMONIC_MULX) {
        ticks_arithmetic(m, i, handled);
        if (*handled)
            return true;
        *handled = true;
    }
    const bool gpr_dest = i.visible_count() >= 1 && (i.op(0).kind == Operand::Kind::Memory ||
                                                     (i.op(0).kind == Operand::Kind::Register &&
                                                      ZydisRegisterGetClass(i.op(0).reg) >= ZYDIS_REGCLASS_GPR8 &&
                                                      ZydisRegisterGetClass(i.op(0).reg) <= ZYDIS_REGCLASS_GPR64));
    switch (i.mnemonic) {
    case ZYDIS_MNEMONIC_MOV:
    case ZYDIS_MNEMONIC_MOVZX:
    case ZYDIS_MNEMONIC_MOVSX:
    case ZYDIS_MNEMONIC_MOVSXD:
        if (gpr_dest && i.visible_count() == 2)
            return move(m, i);
        break;
    case ZYDIS_MNEMONIC_LEA:
        return load_address(m, i);
    case ZYDIS_MNEMONIC_CMP:
    case ZYDIS_MNEMONIC_TEST:
        return compare(m, i);
    case ZYDIS_MNEMONIC_ADD:
    case ZYDIS_MNEMONIC_SUB:
    case ZYDIS_MNEMONIC_AND:
    case ZYDIS_MNEMONIC_OR:
    case ZYDIS_MNEMONIC_XOR:
        if (gpr_dest && i.visible_count() == 2)
            return arithmetic(m, i);
        break;
    case ZYDIS_MNEMONIC_SHL:
    case ZYDIS_MNEMONIC_SHR:
    case ZYDIS_MNEMONIC_SAR:
        if (gpr_dest && i.visible_count() >= 1 && i.operands.size() >= 2)
            return arithmetic(m, i);
        break;
    case ZYDIS_MNEMONIC_INC:
    case ZYDIS_MNEMONIC_DEC:
    case ZYDIS_MNEMONIC_NEG:
        if (gpr_dest && i.visible_count() == 1)
            return arithmetic(m, i);
        break;
    case ZYDIS_MNEMONIC_NOT:
        if (gpr_dest && i.visible_count() == 1)
            return complement(m, i);
        break;
    default:
        break;
    }
    *handled = false;
    return true;
}

} // namespace sumcheck
