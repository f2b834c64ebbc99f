// The general registers' arithmetic, on concrete integers and on offsets
// from the stack pointer or the start reading.
#include "semantics.h"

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

// The signed forms of the milliseconds, (int)((end - start) / 1000) with
// clock_t signed. A compiler divides by the reciprocal: the signed high
// half of D*M shifted right by p, with the sign's correction added (or its
// mask subtracted), or it divides by idiv after cqo.
bool difference(const Int &a) { return a.base == Int::Base::Ticks && a.v == 1; }
Int signed_form(Int::Base base, int64_t v, int64_t w = 0)
{
    Int r = Int::of(base, v);
    r.w = w;
    return r;
}
bool full(const Int &a, Int::Base base) { return a.base == base && a.w == 0; }

// A 64-bit shift of the signed forms: the sign's mask or bit, or the
// reciprocal's quotient. A logical shift of a negative high half differs
// from the arithmetic one only above bit 63 - p: its low 32 bits are the
// quotient's while p <= 32. Unknown (base Unknown) for anything else.
Int signed_shift(ZydisMnemonic mn, const Int &a, unsigned count)
{
    const bool arithmetic = mn == ZYDIS_MNEMONIC_SAR;
    if (count == 63 && (difference(a) || full(a, Int::Base::SignedHigh) || full(a, Int::Base::SignedBelow)))
        return signed_form(Int::Base::Sign, arithmetic ? -1 : 1);
    if (full(a, Int::Base::SignedHigh) && (arithmetic || count <= 32))
        if (int64_t d = signed_reciprocal(static_cast<uint64_t>(a.v), count))
            return signed_form(Int::Base::SignedBelow, d, arithmetic ? 0 : 32);
    return Int::unknown();
}

// A multiplier of 2^63 or more is negative to imul, which leaves the high
// half of D*(M - 2^64): D added back makes it D*M's (w = 1 until then).
Int added_back(const Int &a, const Int &b)
{
    for (int k = 0; k < 2; ++k) {
        const Int &h = k ? b : a, &d = k ? a : b;
        if (h.base == Int::Base::SignedHigh && h.w == 1 && difference(d))
            return signed_form(Int::Base::SignedHigh, h.v);
    }
    return Int::unknown();
}

// The sign's correction: the reciprocal's quotient less the sign's mask,
// or plus its bit, is D divided toward zero; in 32 bits, its low half.
Int signed_correction(bool subtract, const Int &a, const Int &b, unsigned width)
{
    if (width != 32 && width != 64)
        return Int::unknown();
    auto fits = [width](const Int &x) { return width == 32 || x.w == 0; };
    const int64_t sign = subtract ? -1 : 1;
    for (int k = 0; k < (subtract ? 1 : 2); ++k) {
        const Int &q = k ? b : a, &s = k ? a : b;
        if (q.base == Int::Base::SignedBelow && s.base == Int::Base::Sign && s.v == sign && fits(q) && fits(s))
            return signed_form(Int::Base::SignedTicks, q.v, width == 32 ? 32 : 0);
    }
    return Int::unknown();
}

// What integer work makes of the processor's counters and constants alone
// is still theirs: whatever it computes, it never reads the clock.
bool counter_operands(const Int &a, const Int &b)
{
    auto ok = [](const Int &x) { return x.is_number() || x.base == Int::Base::Counter; };
    return ok(a) && ok(b) && (a.base == Int::Base::Counter || b.base == Int::Base::Counter);
}
const Int counter = Int::of(Int::Base::Counter, 0);

Int logic(ZydisMnemonic mn, Int a, Int b, unsigned width)
{
    if (counter_operands(a, b))
        return counter;
    if ((mn == ZYDIS_MNEMONIC_SHR || mn == ZYDIS_MNEMONIC_SAR) && width == 64 && b.is_number()) {
        const Int r = signed_shift(mn, a, static_cast<unsigned>(b.v & 63));
        if (r.known())
            return r;
    }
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
void walk_role(Core &m, const Insn &i, bool constant_step)
{
    if (is_rsp(i.op(0)))
        m.set_unjustified(Problem::OtherWorkInTimedRegion);
    else if (constant_step && i.op(0).kind == Operand::Kind::Register)
        m.set_role(Role::Walk);
}

void set_flags(Core &m, Flags::Op op, Int a, Int b, unsigned width, bool carry = true)
{
    Flags f = m.flags();
    f.op = op;
    f.a = a;
    f.b = b;
    f.width = static_cast<uint8_t>(width);
    f.carry = carry;
    f.tested = ZYDIS_REGISTER_NONE;
    m.set_flags(f);
}

bool zero_idiom(const Insn &i)
{
    return (i.mnemonic == ZYDIS_MNEMONIC_XOR || i.mnemonic == ZYDIS_MNEMONIC_SUB) &&
           i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register &&
           i.op(0).reg == i.op(1).reg;
}

bool arithmetic(Core &m, const Insn &i)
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
        r = counter_operands(a, b) ? counter : add(a, b);
        if (m.past_end_reading() && !r.known())
            r = w == 64 ? added_back(a, b) : Int::unknown();
        if (m.past_end_reading() && !r.known())
            r = signed_correction(false, a, b, w);
        set_flags(m, Flags::Op::Add, a, b, w, i.mnemonic == ZYDIS_MNEMONIC_ADD);
        walk_role(m, i, imm);
        break;
    case ZYDIS_MNEMONIC_SUB:
    case ZYDIS_MNEMONIC_DEC:
        r = counter_operands(a, b) ? counter : sub(a, b);
        // The readings subtracted in 32 bits, where only an int is printed:
        // the low half of their difference.
        if (w == 32 && i.mnemonic == ZYDIS_MNEMONIC_SUB && i.op(0).kind == Operand::Kind::Register &&
            i.op(1).kind == Operand::Kind::Register &&
            m.reg(full_register(i.op(0).reg)).base == Int::Base::End && m.reg(full_register(i.op(0).reg)).v == 0 &&
            m.reg(full_register(i.op(1).reg)).base == Int::Base::Start && m.reg(full_register(i.op(1).reg)).v == 0)
            r = Int::of(Int::Base::TicksLow, 1);
        if (m.past_end_reading() && !r.known())
            r = signed_correction(true, a, b, w);
        set_flags(m, Flags::Op::Sub, a, b, w, i.mnemonic == ZYDIS_MNEMONIC_SUB);
        walk_role(m, i, imm);
        break;
    case ZYDIS_MNEMONIC_NEG:
        m.note_fixed(a);
        r = a.base == Int::Base::Counter ? counter : sub(Int::number(0), a);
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
        } else if (m.widened_at(i.addr) && a.base != Int::Base::Stack) {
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
                m.set_flags(Flags{});
        } else if (!r.known()) {
            m.set_flags(Flags{});
        }
        break;
    }
    if (w < 64)
        m.note_fixed(r); // 32-bit results wrap on their own: not a stride
    return m.write_int(i, i.op(0), r);
}

// not: no flags, and -a - 1, a stride reversed.
bool complement(Core &m, const Insn &i)
{
    Int a = m.read_int(i, i.op(0));
    Int r = a.is_number() ? Int::number(static_cast<int64_t>(~static_cast<uint64_t>(a.v)))
            : a.base == Int::Base::Counter ? counter
                                           : Int::unknown();
    if (i.op(0).width < 64)
        m.note_fixed(r);
    return m.write_int(i, i.op(0), r);
}

bool compare(Core &m, const Insn &i)
{
    Int a = m.read_int(i, i.op(0)), b = m.read_int(i, i.op(1));
    const unsigned w = i.op(0).width;
    if (i.mnemonic == ZYDIS_MNEMONIC_CMP) {
        set_flags(m, Flags::Op::Sub, a, b, w);
    } else if (i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register &&
               i.op(0).reg == i.op(1).reg) {
        set_flags(m, Flags::Op::Logic, a, Int::number(0), w);
        if (w == 32 || w == 64) {
            Flags f = m.flags();
            f.tested = full_register(i.op(0).reg);
            f.tested_width = static_cast<uint8_t>(w);
            f.tested_next = i.next();
            m.set_flags(f);
        }
    } else {
        m.note_fixed(a);
        m.note_fixed(b);
        set_flags(m, Flags::Op::Logic, logic(ZYDIS_MNEMONIC_AND, a, b, w), Int::number(0), w);
    }
    return true;
}

bool load_address(Core &m, const Insn &i)
{
    const Operand &mem = i.op(1);
    Int r = m.address(i, mem);
    // The milliseconds' signed forms summed by an lea: D added back to the
    // high half, or the sign's bit to the reciprocal's quotient (clang 13).
    if (m.past_end_reading() && mem.mem.disp == 0 && mem.mem.index != ZYDIS_REGISTER_NONE && mem.mem.scale == 1) {
        const Int base = m.reg(mem.mem.base), index = m.reg(mem.mem.index);
        Int sum = i.op(0).width == 64 ? added_back(base, index) : Int::unknown();
        if (!sum.known())
            sum = signed_correction(false, base, index, i.op(0).width);
        if (sum.known())
            return m.write_int(i, i.op(0), sum);
    }
    // An address's arithmetic is an offset's: of a value that is not one
    // (a quotient, a draw) it computes what the machine does not follow.
    if (r.base == Int::Base::Counter)
        r = counter;
    else if (!offsettable(r))
        r = Int::unknown();
    if (i.op(0).width < 64)
        m.note_fixed(r);
    // An address computed from the index or pointer: the walk, however scaled.
    if (!is_rsp(i.op(0)) && mem.mem.base != ZYDIS_REGISTER_RIP)
        m.set_role(Role::Walk);
    else if (is_rsp(i.op(0)))
        m.set_unjustified(Problem::OtherWorkInTimedRegion);
    else if (i.op(0).width == 64 && code_address(m, r))
        m.set_role(Role::Target); // a label's address, for a jump through the register
    return m.write_int(i, i.op(0), r);
}

bool move(Core &m, const Insn &i)
{
    const Operand &src = i.op(1);
    // A copy of an index or pointer, as the walk of an unrolled loop makes.
    if (src.kind == Operand::Kind::Register && i.op(0).kind == Operand::Kind::Register && src.width == 64 &&
        i.op(0).width == 64 && full_register(i.op(0).reg) != ZYDIS_REGISTER_RSP)
        m.set_role(Role::Walk);
    Int v = m.read_int(i, src);
    bool sign = i.mnemonic == ZYDIS_MNEMONIC_MOVSX || i.mnemonic == ZYDIS_MNEMONIC_MOVSXD;
    if (src.width < i.op(0).width && v.is_number() && sign) {
        unsigned s = 64 - src.width;
        v = Int::number((v.v << s) >> s);
    }
    if (src.width < i.op(0).width && !v.is_number() && v.base != Int::Base::Draw && v.base != Int::Base::Counter)
        v = Int::unknown();
    // A label's address as a constant, where the build is not position-independent.
    if (src.kind == Operand::Kind::Immediate && i.op(0).kind == Operand::Kind::Register && code_address(m, v))
        m.set_role(Role::Target);
    return m.write_int(i, i.op(0), v);
}

// mul and div of the ticks' quotient by a constant, after the end reading:
// the two ways the compilers divide it by 1000: false for anything else,
// which the generic rules take.
bool ticks_arithmetic(Core &m, const Insn &i)
{
    // mulx hi, lo, src (BMI2): %rdx times src, no flags; the high half is
    // written last, so that it is what a register named twice holds.
    if (m.past_end_reading() && i.mnemonic == ZYDIS_MNEMONIC_MULX && i.visible_count() == 3 && i.op(0).width == 64 &&
        i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register) {
        const Int rdx = m.gpr(2), src = m.read_int(i, i.op(2));
        const bool left = rdx.base == Int::Base::Ticks && src.is_number();
        const bool right = src.base == Int::Base::Ticks && rdx.is_number();
        if (!left && !right)
            return false;
        Int high = Int::of(Int::Base::TicksHigh, left ? rdx.v : src.v);
        high.w = left ? src.v : rdx.v;
        m.set_reg(i.op(1).reg, Int::unknown());
        m.set_reg(i.op(0).reg, high);
        return true;
    }
    // cqo: %rdx is the sign's mask of %rax.
    if (m.past_end_reading() && i.mnemonic == ZYDIS_MNEMONIC_CQO) {
        if (!difference(m.gpr(0)))
            return false;
        m.set_gpr(2, signed_form(Int::Base::Sign, -1));
        return true;
    }
    // The counters' arithmetic: both halves stay theirs.
    if (i.visible_count() == 1 && i.mnemonic != ZYDIS_MNEMONIC_CQO) {
        const Int src = m.read_int(i, i.op(0)), rax = m.gpr(0), rdx = m.gpr(2);
        const bool divide = i.mnemonic == ZYDIS_MNEMONIC_DIV || i.mnemonic == ZYDIS_MNEMONIC_IDIV;
        if (counter_operands(src, rax) && (!divide || rdx.is_number() || rdx.base == Int::Base::Counter)) {
            m.set_gpr(0, counter), m.set_gpr(2, counter);
            m.set_flags(Flags{});
            return true;
        }
    }
    if (!m.past_end_reading() || i.visible_count() != 1 || i.op(0).width != 64)
        return false;
    const Int rax = m.gpr(0), rdx = m.gpr(2), other = m.read_int(i, i.op(0));
    if (i.mnemonic == ZYDIS_MNEMONIC_IMUL) {
        // The signed high half of D times a constant (one imul takes as
        // negative: D is still to be added).
        const Int &c = difference(rax) ? other : rax;
        if (!(difference(rax) || difference(other)) || !c.is_number() || c.v == 0)
            return false;
        m.set_gpr(0, Int::unknown());
        m.set_gpr(2, signed_form(Int::Base::SignedHigh, c.v, c.v < 0 ? 1 : 0));
    } else if (i.mnemonic == ZYDIS_MNEMONIC_IDIV) {
        // D sign-extended into %rdx:%rax, divided toward zero by a positive
        // constant.
        if (!difference(rax) || !full(rdx, Int::Base::Sign) || rdx.v != -1 || !other.is_number() || other.v <= 0)
            return false;
        m.set_gpr(0, signed_form(Int::Base::SignedTicks, other.v));
        m.set_gpr(2, Int::unknown());
    } else if (i.mnemonic == ZYDIS_MNEMONIC_MUL) {
        const bool left = rax.base == Int::Base::Ticks && other.is_number();
        const bool right = other.base == Int::Base::Ticks && rax.is_number();
        if (!left && !right)
            return false;
        Int high = Int::of(Int::Base::TicksHigh, left ? rax.v : other.v);
        high.w = left ? other.v : rax.v;
        m.set_gpr(0, Int::unknown());
        m.set_gpr(2, high);
    } else {
        if (rax.base != Int::Base::Ticks || !rdx.is_number() || rdx.v != 0 || !other.is_number() || other.v <= 0)
            return false;
        const unsigned __int128 qd = static_cast<unsigned __int128>(rax.v) * static_cast<uint64_t>(other.v);
        m.set_gpr(0, qd < (static_cast<unsigned __int128>(1) << 62) ? Int::of(Int::Base::Ticks, static_cast<int64_t>(qd))
                                                                    : Int::unknown());
        m.set_gpr(2, Int::unknown());
    }
    m.set_flags(Flags{});
    return true;
}

// A destination in a general register or memory: the forms below have
// rules for those alone.
bool gpr_destination(const Insn &i)
{
    return i.visible_count() >= 1 &&
           (i.op(0).kind == Operand::Kind::Memory ||
            (i.op(0).kind == Operand::Kind::Register && ZydisRegisterGetClass(i.op(0).reg) >= ZYDIS_REGCLASS_GPR8 &&
             ZydisRegisterGetClass(i.op(0).reg) <= ZYDIS_REGCLASS_GPR64));
}

// mul, div, mulx and the signed forms (imul, idiv after cqo) have rules
// only for the milliseconds' quotient of the readings' difference.
bool ticks(Core &m, const Insn &i)
{
    return ticks_arithmetic(m, i) || execute_generic(m, i);
}

bool moves(Core &m, const Insn &i)
{
    return gpr_destination(i) && i.visible_count() == 2 ? move(m, i) : execute_generic(m, i);
}

bool two_operands(Core &m, const Insn &i)
{
    return gpr_destination(i) && i.visible_count() == 2 ? arithmetic(m, i) : execute_generic(m, i);
}

bool shifts(Core &m, const Insn &i)
{
    return gpr_destination(i) && i.operands.size() >= 2 ? arithmetic(m, i) : execute_generic(m, i);
}

bool one_operand(Core &m, const Insn &i)
{
    return gpr_destination(i) && i.visible_count() == 1 ? arithmetic(m, i) : execute_generic(m, i);
}

bool complements(Core &m, const Insn &i)
{
    return gpr_destination(i) && i.visible_count() == 1 ? complement(m, i) : execute_generic(m, i);
}

} // namespace

// The divisor d for which the signed high half of D*M shifted right by p
// (k = 64 + p) is D divided by d toward zero, less one where D is
// negative, for every signed 64-bit D; 0 where there is none. With e =
// M*d - 2^k, D*M/2^k = D/d + D*e/(d*2^k): for D >= 0 its floor is D's
// quotient once D*e < 2^k; for D = -X < 0 it lies strictly below -X/d (e >
// 0) by less than 1/d (X*e < 2^k), so its floor is one below the quotient
// toward zero, whether d divides X or not. |D| is at most 2^63.
int64_t signed_reciprocal(uint64_t multiplier, unsigned p)
{
    using u128 = unsigned __int128;
    if (multiplier == 0 || p > 63)
        return 0;
    const u128 two_k = u128(1) << (64 + p);
    const u128 d0 = two_k / multiplier;
    for (u128 d = d0; d <= d0 + 1; ++d) {
        if (d < 2 || d >= (u128(1) << 62))
            continue;
        const u128 md = u128(multiplier) * d;
        if (md <= two_k || md - two_k >= d || (u128(1) << 63) * (md - two_k) >= two_k)
            continue;
        return static_cast<int64_t>(d);
    }
    return 0;
}

bool low_half(const Int &v, Int *low)
{
    if (v.base == Int::Base::Counter) {
        *low = v;
        return true;
    }
    if (v.base == Int::Base::LowZero) {
        *low = Int::number(0);
        return true;
    }
    if (v.base != Int::Base::SignedBelow && v.base != Int::Base::SignedTicks && v.base != Int::Base::Sign)
        return false;
    *low = v;
    low->w = 32;
    return true;
}

void add_integer_semantics(SemanticsTable &t)
{
    t.add({ZYDIS_MNEMONIC_MUL, ZYDIS_MNEMONIC_DIV, ZYDIS_MNEMONIC_MULX, ZYDIS_MNEMONIC_IMUL, ZYDIS_MNEMONIC_IDIV,
           ZYDIS_MNEMONIC_CQO},
          ticks);
    t.add({ZYDIS_MNEMONIC_MOV, ZYDIS_MNEMONIC_MOVZX, ZYDIS_MNEMONIC_MOVSX, ZYDIS_MNEMONIC_MOVSXD}, moves);
    t.add({ZYDIS_MNEMONIC_LEA}, load_address);
    t.add({ZYDIS_MNEMONIC_CMP, ZYDIS_MNEMONIC_TEST}, compare, Role::Compare);
    t.add({ZYDIS_MNEMONIC_ADD, ZYDIS_MNEMONIC_SUB, ZYDIS_MNEMONIC_AND, ZYDIS_MNEMONIC_OR, ZYDIS_MNEMONIC_XOR},
          two_operands);
    t.add({ZYDIS_MNEMONIC_SHL, ZYDIS_MNEMONIC_SHR, ZYDIS_MNEMONIC_SAR}, shifts);
    t.add({ZYDIS_MNEMONIC_INC, ZYDIS_MNEMONIC_DEC, ZYDIS_MNEMONIC_NEG}, one_operand);
    t.add({ZYDIS_MNEMONIC_NOT}, complements);
}

} // namespace sumcheck
