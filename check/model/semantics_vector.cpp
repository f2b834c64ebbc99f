// The vector registers, lane by lane: element loads, doublings, the chain's
// additions, and the lane moves that bring a doubled element down to it.
#include "semantics.h"

#include <cstring>

namespace sumcheck {

namespace {

using Kind = Lane::Kind;
using Lanes = std::vector<Lane>;

// A Const lane keeps its double as raw bits in n, so mul() compares bit patterns; a multiplier of
// 2.0 matches this value and no other.
const uint64_t two = 0x4000000000000000ull; // 2.0

// Zero counts because a sum with no terms yet is +0.0, whose bits are 0. Negative zero has its
// sign bit set, so it does not start a chain.
bool chain_value(const Lane &l) { return l.kind == Kind::Sum || (l.kind == Kind::Const && l.n == 0); }
// Bad is included so that a fault found in one instruction still shows in what later ones make of
// the lane. Draw, Sample, Const and Unknown are left out.
bool data(const Lane &l) { return l.kind == Kind::Elem || l.kind == Kind::Double || l.kind == Kind::Sum || l.kind == Kind::Bad; }

// The context of one instruction while its handler runs. add() sets chain and lanes_role() reads
// it afterwards, so the lane arithmetic has to come before the role is decided.
struct Op {
    Core &m;
    const Insn &i;
    bool packed;        // more than one lane operated on
    bool chain = false; // a lane took S_k and 2*x[k] to S_{k+1}
};

const uint64_t rand_max = 0x41dfffffffc00000ull;    // 2147483647.0
const uint64_t ten_million = 0x416312d000000000ull; // 10000000.0

// The last test recognizes what not_a_sample() returns, so a spoiled draw stays one through
// further arithmetic. A draw times a constant gets reason 1; adding a known lane to that result
// gives reason 3.
bool drawn(const Lane &l)
{
    return l.kind == Kind::Draw || l.kind == Kind::Sample || (l.kind == Kind::Bad && l.problem == Problem::ArrayNotTheSamples);
}

// A draw or a sample with arithmetic on it that the fill does not do: the
// reason in n (1: multiplied by a constant, 2: divided by another one, 3:
// anything else).
Lane not_a_sample(int64_t why)
{
    Lane l = Lane::bad(Problem::ArrayNotTheSamples);
    l.n = why;
    return l;
}

// The chain's one permitted step, and what every other sum of lanes is.
Lane add(Op &o, const Lane &a, const Lane &b)
{
    // This goes before the tests on data() because a spoiled draw is also a Bad lane and would be
    // taken for a fault of the chain. An Unknown partner makes the result Unknown, not a fault.
    if (drawn(a) || drawn(b))
        return a.kind == Kind::Unknown || b.kind == Kind::Unknown ? Lane::unknown() : not_a_sample(3);
    // x[k] + x[k] doubles the element just as a multiplication by 2.0 does, so both routes give
    // the same Double lane.
    if (a.kind == Kind::Elem && b.kind == Kind::Elem && a.n == b.n)
        return Lane::of(Kind::Double, a.n);
    // Addition commutes, so the sum may be either operand. S_k on the left is taken as it is, and
    // so is 0.0 beside a doubled element; otherwise b is tried as the sum, which covers 2*x[k] +
    // S_k and 2*x[0] + 0.0.
    const Lane &sum = (a.kind == Kind::Sum || (a.kind == Kind::Const && a.n == 0 && b.kind == Kind::Double)) ? a : b;
    // Comparing addresses works because sum is a reference to a or b themselves, not a copy.
    const Lane &term = &sum == &a ? b : a;
    // No running sum takes part here: either neither lane is one, or a zero meets something other
    // than a doubled element. The fault goes into the lane without a report to the Core, and a
    // lane that is already Bad passes its own reason on.
    if (!chain_value(sum) || !(sum.kind == Kind::Sum || term.kind == Kind::Double)) {
        if (a.kind == Kind::Bad || b.kind == Kind::Bad)
            return a.kind == Kind::Bad ? a : b;
        // 2*x[3] + 2*x[4] gives TermsAddedTogether, x[3] + x[4] gives UndoubledElement, and 0.0 +
        // x[0] gives UndoubledElement too.
        if (data(a) || data(b))
            return Lane::bad(a.kind == Kind::Double || b.kind == Kind::Double ? Problem::TermsAddedTogether
                                                                               : Problem::UndoubledElement);
        return Lane::unknown();
    }
    // k is the number of terms already in the sum and so also the index of the one it must take
    // next. A zero constant stands for S_0.
    const int64_t k = sum.kind == Kind::Sum ? sum.n : 0;
    Problem p;
    // S_5 + 2*x[5] gives S_6, and 0.0 + 2*x[0] gives S_1. The indexes must match exactly, which is
    // how the order of the additions is checked.
    if (term.kind == Kind::Double && term.n == k) {
        if (!o.packed && (k == 0 ? sum.kind == Kind::Const || sum.kind == Kind::Sum : true)) {
            // lanes_role() sees just a Sum in the result, which it would otherwise mark as other
            // work; this flag tells it that the Sum came from a permitted step.
            o.chain = true;
            o.m.chain_step();
            // A step in the wrong place is reported but still taken, so the next addition is
            // judged against k + 1 and does not raise a second, misleading fault about order.
            if (!o.m.in_timed_region())
                o.m.problem(Problem::KernelOutsideTimedRegion, "chain additions outside the timed region");
            return Lane::of(Kind::Sum, k + 1);
        }
        // The right element, but in a packed addition, which is refused even when a lane on its
        // own would fit the chain.
        p = Problem::VectorLanes;
    } else if (term.kind == Kind::Double) {
        // With k = 5, both 2*x[7] and 2*x[3] are normally out of order. Once k has reached the
        // element count, an index below k means that the array is being summed again.
        p = o.packed                        ? Problem::VectorLanes
            : term.n < k && k >= elements ? Problem::MoreThanOnePass
                                          : Problem::OutOfOrder;
    } else if (term.kind == Kind::Elem) {
        p = Problem::UndoubledElement;
    } else if (term.kind == Kind::Sum) {
        // Two partial sums joined, whatever their lengths.
        p = Problem::SecondAccumulator;
    } else if (term.kind == Kind::Bad) {
        p = term.problem;
    } else {
        if (sum.kind == Kind::Const)
            return Lane::unknown();
        // A value it does not know may be the next doubled element by a
        // route it lost: not a fault it can show.
        p = term.kind == Kind::Unknown ? Problem::NotUnderstood : Problem::OtherWorkInTimedRegion;
    }
    // A wrong first term in a scalar addition, such as 0.0 + 2*x[3], is not reported here because
    // no Sum is involved yet. It still comes back as a Bad lane, and lanes_role() marks the
    // instruction from that.
    if (sum.kind == Kind::Sum || p == Problem::VectorLanes)
        o.m.problem(p, "the sum takes something other than the next doubled element: " + o.i.text());
    return Lane::bad(p);
}

Lane mul(Op &o, const Lane &a, const Lane &b)
{
    // Reason 1 needs a plain draw and a constant, in either order. A Sample times a constant, or
    // two draws multiplied, gets reason 3.
    if (drawn(a) || drawn(b))
        return a.kind == Kind::Unknown || b.kind == Kind::Unknown ? Lane::unknown() : not_a_sample((a.kind == Kind::Draw && b.kind == Kind::Const) || (b.kind == Kind::Draw && a.kind == Kind::Const) ? 1 : 3);
    // x[7] times 2.0 becomes Double 7, with the index kept for add() to check. By any other factor
    // the element ends as a Bad lane below.
    if (a.kind == Kind::Elem && b.kind == Kind::Const && static_cast<uint64_t>(b.n) == two)
        return Lane::of(Kind::Double, a.n);
    if (b.kind == Kind::Elem && a.kind == Kind::Const && static_cast<uint64_t>(a.n) == two)
        return Lane::of(Kind::Double, b.n);
    // No factor is allowed for the sum, not even 2.0, so this is reported at once as well as
    // spoiling the lane.
    if (a.kind == Kind::Sum || b.kind == Kind::Sum)
        o.m.problem(Problem::OtherWorkInTimedRegion, "the sum multiplied: " + o.i.text());
    // An operand that was already Bad gets this reason in place of its own, whereas add() carries
    // the earlier one on.
    return data(a) || data(b) ? Lane::bad(Problem::OtherWorkInTimedRegion) : Lane::unknown();
}

bool is_vector_register(const Operand &op)
{
    auto c = ZydisRegisterGetClass(op.reg);
    return op.kind == Operand::Kind::Register &&
           (c == ZYDIS_REGCLASS_XMM || c == ZYDIS_REGCLASS_YMM || c == ZYDIS_REGCLASS_ZMM);
}

// The role of an instruction that wrote `out` (the lanes it operated on).
void lanes_role(Op &o, const Lanes &out, bool loaded, bool arithmetic)
{
    Core &m = o.m;
    // The order of the tests matters: a Bad lane outweighs everything, a chain step comes before
    // the search for Sum lanes because its own result is one, and the uniform kinds come last. If
    // nothing matches, the role is left as it was.
    for (const Lane &l : out)
        if (l.kind == Kind::Bad) {
            m.set_unjustified(l.problem);
            return;
        }
    if (o.chain) {
        m.set_role(Role::ChainStep);
        return;
    }
    // Both flags start false for an empty result, so an instruction with no lanes earns no role
    // from them. A mixture of Elem and Double lanes clears both. This local flag is not the
    // element count that add() compares with.
    bool elements = !out.empty(), doubled = !out.empty();
    for (const Lane &l : out) {
        elements &= l.kind == Kind::Elem;
        doubled &= l.kind == Kind::Double;
        if (l.kind == Kind::Sum) {
            // A copy of the sum from one register to another (clang's deep
            // unroll hands the sum back to the register its loop starts
            // from) is a move, limited per element; anything else that makes
            // one is other work. Any use of either copy is judged as the sum.
            int sums = 0;
            // One Sum lane is the limit for a copy: a move that carries two of them is not
            // accepted as one.
            for (const Lane &x : out)
                sums += x.kind == Kind::Sum;
            // Two visible operands, both vector registers, rules out stores, reloads and the
            // three-operand merges.
            const bool copy = !arithmetic && !loaded && sums == 1 && o.i.visible_count() == 2 &&
                              is_vector_register(o.i.op(0)) && is_vector_register(o.i.op(1));
            m.set_unjustified(Problem::OtherWorkInTimedRegion);
            if (copy)
                m.set_role(Role::SumCopy);
            return;
        }
    }
    // Load needs a memory source and elements in all the lanes judged. Doubled values coming from
    // memory match none of these branches and get no role here.
    if (loaded && elements)
        m.set_role(Role::Load);
    else if (arithmetic && doubled)
        m.set_role(Role::Doubling);
    else if (!arithmetic && (elements || doubled))
        m.set_role(Role::LaneMove);
}

// VEX and EVEX forms zero the register above what they write, while legacy SSE forms leave it
// alone. The handlers pass this to write_lanes() for that reason.
bool vex(const Insn &i) { return i.encoding != ZYDIS_INSTRUCTION_ENCODING_LEGACY; }
// The same test as is_vector_register(), so a change to one belongs in the other.
bool is_vector(const Operand &op)
{
    auto c = ZydisRegisterGetClass(op.reg);
    return op.kind == Operand::Kind::Register &&
           (c == ZYDIS_REGCLASS_XMM || c == ZYDIS_REGCLASS_YMM || c == ZYDIS_REGCLASS_ZMM);
}

// The two sources of a two- or three-operand form: (dst, src) or (src1, src2).
void sources(Core &m, const Insn &i, Lanes *a, Lanes *b)
{
    // With two operands the destination is also the first source: addsd xmm0, xmm1 reads xmm0 and
    // xmm1, while vaddsd xmm0, xmm1, xmm2 reads xmm1 and xmm2.
    size_t n = i.visible_count();
    *a = m.read_lanes(i, i.op(n == 2 ? 0 : 1));
    *b = m.read_lanes(i, i.op(n == 2 ? 1 : 2));
    // A scalar memory operand can have fewer lanes than the register beside it. Padding lets the
    // callers index b wherever a has a lane.
    if (b->size() < a->size())
        b->resize(a->size());
}

bool arithmetic(Core &m, const Insn &i, bool scalar, bool is_add)
{
    Lanes a, b;
    sources(m, i, &a, &b);
    // A scalar instruction never counts as packed, however wide its registers are, and that is
    // what lets add() accept it as a chain step.
    Op o{m, i, !scalar && a.size() > 1};
    // Starting from the first source gives a scalar operation its untouched upper lanes: [S_4,
    // x[9]] + [2*x[4], ...] leaves [S_5, x[9]].
    Lanes out = a;
    size_t n = scalar ? 1 : a.size();
    for (size_t k = 0; k < n; ++k)
        out[k] = is_add ? add(o, a[k], b[k]) : mul(o, a[k], b[k]);
    // The role is judged on the lanes operated on, so leftovers in the upper half do not affect
    // it. add() has run for each of them by now and o.chain is settled.
    lanes_role(o, Lanes(out.begin(), out.begin() + n), false, true);
    return m.write_lanes(i, i.op(0), out, vex(i));
}

// The fill's division: rand()'s draw by 2147483647.0 is the sample.
bool divide(Core &m, const Insn &i)
{
    Lanes a, b;
    sources(m, i, &a, &b);
    // Nothing has been changed yet, so returning false lets divides() hand the instruction to the
    // generic rules.
    if (a.empty() || b.empty())
        return false;
    Lanes out = a;
    // These refer to the sources and not to out, so they still describe the operands after out[0]
    // is written. In the chain below the exact divisors come first, then the other constants, and
    // drawn() is asked before data() because a spoiled draw satisfies both.
    const Lane &x = a[0], &y = b[0];
    if (x.kind == Kind::Draw && y.kind == Kind::Const && static_cast<uint64_t>(y.n) == rand_max)
        out[0] = Lane::of(Kind::Sample, x.n);
    else if (m.past_end_reading() && x.kind == Kind::Sum && y.kind == Kind::Const && static_cast<uint64_t>(y.n) == ten_million)
        out[0] = Lane::of(Kind::Mean, x.n);
    else if (x.kind == Kind::Draw && y.kind == Kind::Const)
        out[0] = not_a_sample(2);
    else if (x.kind == Kind::Unknown || y.kind == Kind::Unknown)
        out[0] = Lane::unknown();
    else if (drawn(x) || drawn(y))
        out[0] = not_a_sample(3);
    else if (data(x) || data(y))
        out[0] = Lane::bad(Problem::OtherWorkInTimedRegion);
    else
        out[0] = Lane::unknown();
    if (data(x) || data(y) || x.kind == Kind::Sum || y.kind == Kind::Sum) {
        if (x.kind == Kind::Sum || y.kind == Kind::Sum)
            m.problem(Problem::OtherWorkInTimedRegion, "the sum divided: " + i.text());
        // A plain draw is not data, so the division that turns it into a sample does not reach
        // this mark.
        m.set_unjustified(Problem::OtherWorkInTimedRegion);
    }
    return m.write_lanes(i, i.op(0), out, vex(i));
}

// An integer converted to a double: rand()'s draw is exact as one.
bool convert(Core &m, const Insn &i)
{
    const size_t n = i.visible_count();
    if (n < 2 || !is_vector(i.op(0)))
        return false;
    const Operand &src = i.op(n - 1);
    // The source has to be a general register or memory; a vector source is left to the generic
    // rules.
    if (src.kind == Operand::Kind::Register && is_vector(src))
        return false;
    const Int v = m.read_int(i, src);
    Lane l = Lane::unknown();
    if (v.base == Int::Base::Draw)
        l = Lane::of(Kind::Draw, v.v);
    else if (v.is_number()) {
        // A 32-bit source is cut to int32_t first so that its sign counts: 0xffffffff converts to
        // -1.0, not 4294967295.0.
        const double d = src.width == 32 ? static_cast<double>(static_cast<int32_t>(v.v)) : static_cast<double>(v.v);
        uint64_t bits;
        // The bits are copied, not the value converted, because constants are compared by bit
        // pattern: the integer 2 becomes 0x4000000000000000, the same as `two`.
        std::memcpy(&bits, &d, 8);
        l = Lane::constant(bits);
    }
    // The conversion writes the low lane alone. The other one comes from the first source in the
    // three-operand form and from the old destination in the two-operand form.
    Lanes upper = m.read_lanes(i, i.op(n == 3 ? 1 : 0));
    Lanes out{l, upper.size() > 1 ? upper[1] : Lane::unknown()};
    m.set_unjustified(Problem::OtherWorkInTimedRegion);
    return m.write_lanes(i, i.op(0), out, vex(i));
}

bool move_full(Core &m, const Insn &i)
{
    // Loads, stores and register copies all pass through here. A store that holds the sum fails
    // the test for a copy in lanes_role(), since its destination is no register, and is marked as
    // other work.
    Lanes v = m.read_lanes(i, i.op(1));
    Op o{m, i, v.size() > 1};
    lanes_role(o, v, i.op(1).kind == Operand::Kind::Memory, false);
    return m.write_lanes(i, i.op(0), v, vex(i));
}

bool move_scalar(Core &m, const Insn &i)
{
    // The branches are ordered by operand: a store, then vector to general register, then general
    // to vector, then the forms that zero the upper lane, and last the register merge that keeps
    // it.
    Op o{m, i, false};
    const Operand &dst = i.op(0);
    if (dst.kind == Operand::Kind::Memory) {
        Lanes v = m.read_lanes(i, i.op(1));
        // A scalar store writes the low 64 bits, so the upper lane is dropped and the operand's
        // width is set to match on a copy, the instruction itself being const.
        v.resize(1);
        // Spilling the sum to the stack is marked inside the timed region; the reload has its own
        // check further down.
        if (m.in_timed_region() && v[0].kind == Kind::Sum && m.address(i, dst).base == Int::Base::Stack) {
            m.set_unjustified(Problem::SumInMemory);
        }
        Operand narrow = dst;
        narrow.width = 64;
        return m.write_lanes(i, narrow, v, false);
    }
    const size_t n = i.visible_count();
    if (dst.kind == Operand::Kind::Register && !is_vector(dst)) {
        // A double's bits kept in a general register across a call.
        if (n != 2 || !is_vector(i.op(1)))
            return false;
        // The whole lane is wrapped, not just a number, so an S_k that goes through a 64-bit
        // general register comes back as S_k in the branch below. A narrower destination holds
        // part of the bits and becomes unknown.
        m.set_reg(dst.reg, dst.width == 64 ? Int::bits(m.read_lanes(i, i.op(1))[0]) : Int::unknown());
        m.set_role(Role::Unjustified);
        return true;
    }
    if (n == 2 && i.op(1).kind == Operand::Kind::Register && !is_vector(i.op(1))) {
        Int v = m.reg(i.op(1).reg);
        // A plain integer is taken as a bit pattern, without conversion: 0x4000000000000000 moved
        // from a general register becomes the constant 2.0, and 0 becomes the +0.0 that can start
        // a chain.
        Lane l = v.base == Int::Base::Bits ? v.lane : v.is_number() ? Lane::constant(static_cast<uint64_t>(v.v)) : Lane::unknown();
        m.set_role(Role::Unjustified);
        return m.write_lanes(i, dst, {l, Lane::constant(0)}, vex(i));
    }
    // A movsd load and any movq clear the upper half, unlike movsd between registers, so these
    // forms must not reach the merge below.
    if (i.op(n - 1).kind == Operand::Kind::Memory || (i.mnemonic == ZYDIS_MNEMONIC_MOVQ || i.mnemonic == ZYDIS_MNEMONIC_VMOVQ)) {
        const Operand &src = i.op(n - 1);
        if (src.kind == Operand::Kind::Register && !is_vector(src))
            return false;
        Lanes v = m.read_lanes(i, src);
        Lanes out{v[0], Lane::constant(0)};
        lanes_role(o, {v[0]}, src.kind == Operand::Kind::Memory, false);
        // +0.0 counts as well, being the sum before its first term.
        if (chain_value(v[0]) && src.kind == Operand::Kind::Memory && m.address(i, src).base == Int::Base::Stack)
            m.set_unjustified(Problem::SumInMemory); // the sum reloaded from the stack
        return m.write_lanes(i, dst, out, vex(i));
    }
    // vmovsd xmm1, xmm2, xmm3 takes its low lane from xmm3 and its upper one from xmm2; movsd
    // xmm1, xmm2 keeps xmm1's own upper lane. The role depends on the low lane alone.
    Lanes a = m.read_lanes(i, i.op(n == 2 ? 0 : 1)), b = m.read_lanes(i, i.op(n - 1));
    Lanes out{b[0], a.size() > 1 ? a[1] : Lane::unknown()};
    lanes_role(o, {b[0]}, false, false);
    return m.write_lanes(i, dst, out, vex(i));
}

// movlpd / movhpd from memory: one lane loaded, the other kept, as older
// tunings load two elements that may not be aligned (movsd, then movhpd).
bool move_half(Core &m, const Insn &i)
{
    const size_t n = i.visible_count();
    const Operand &dst = i.op(0), &src = i.op(n - 1);
    // The store forms have memory as their destination and go to the generic rules.
    if (n < 2 || !is_vector(dst) || src.kind != Operand::Kind::Memory)
        return false;
    const bool high = i.mnemonic == ZYDIS_MNEMONIC_MOVHPD || i.mnemonic == ZYDIS_MNEMONIC_VMOVHPD;
    Lanes out = m.read_lanes(i, i.op(n == 2 ? 0 : 1));
    out.resize(2);
    Operand narrow = src;
    // Eight bytes are read whatever width the decoder gave the operand, so exactly the one lane is
    // loaded.
    narrow.width = 64;
    const Lane loaded = m.read_lanes(i, narrow)[0];
    out[high ? 1 : 0] = loaded;
    Op o{m, i, false};
    // Just the loaded lane is judged. After movsd has put x[6] in lane 0, movhpd adds x[7] in lane
    // 1 and is a Load in its own right, whatever lane 0 holds.
    lanes_role(o, {loaded}, true, false);
    return m.write_lanes(i, dst, out, vex(i));
}

// Lanes chosen from the sources by a rule: shuffles, unpacks, extracts.
bool select(Core &m, const Insn &i, Lanes out, size_t operated)
{
    // `operated` limits the judgement to the low lanes that the instruction really chose; the rest
    // are written but do not affect the role.
    Op o{m, i, false};
    lanes_role(o, Lanes(out.begin(), out.begin() + std::min(operated, out.size())), false, false);
    return m.write_lanes(i, i.op(0), out, vex(i));
}

bool shuffle(Core &m, const Insn &i)
{
    if (!is_vector(i.op(0)))
        return false;
    const size_t n = i.visible_count();
    // A trailing immediate is the selector and not a source, so it is taken off before the sources
    // are counted.
    const bool has_imm = i.op(n - 1).kind == Operand::Kind::Immediate;
    const uint64_t imm = has_imm ? i.op(n - 1).imm : 0;
    const size_t srcs = has_imm ? n - 1 : n;
    Lanes a = m.read_lanes(i, i.op(srcs == 2 ? 0 : 1)), b = m.read_lanes(i, i.op(srcs - 1));
    // These forms have a destination and one source, which looks the same as a two-operand form
    // that reads its destination. Without this step the old contents of the destination would be
    // shuffled in; a new one-source mnemonic belongs in this list.
    if (srcs == 2 && (i.mnemonic == ZYDIS_MNEMONIC_VEXTRACTF128 || i.mnemonic == ZYDIS_MNEMONIC_VPERMILPD ||
                      i.mnemonic == ZYDIS_MNEMONIC_VPERMPD || i.mnemonic == ZYDIS_MNEMONIC_VPERMQ ||
                      i.mnemonic == ZYDIS_MNEMONIC_MOVDDUP || i.mnemonic == ZYDIS_MNEMONIC_VMOVDDUP))
        a = b; // one source
    const size_t w = lanes_of(i.op(0));
    // b may be a shorter memory operand; padding keeps the indexes used below within it as far as
    // a reaches.
    b.resize(std::max(b.size(), a.size()));
    Lanes out(w);
    switch (i.mnemonic) {
    case ZYDIS_MNEMONIC_UNPCKHPD: case ZYDIS_MNEMONIC_VUNPCKHPD:
    case ZYDIS_MNEMONIC_UNPCKLPD: case ZYDIS_MNEMONIC_VUNPCKLPD: {
        // Used as an offset of 0 or 1 within each 128-bit pair: the high form makes [a1, b1] and
        // the low form [a0, b0].
        const size_t hi = i.mnemonic == ZYDIS_MNEMONIC_UNPCKHPD || i.mnemonic == ZYDIS_MNEMONIC_VUNPCKHPD;
        for (size_t k = 0; k + 1 < w; k += 2)
            out[k] = a[k + hi], out[k + 1] = b[k + hi];
        return select(m, i, out, w);
    }
    // Each result lane has its own immediate bit, choosing within its 128-bit pair; even lanes
    // come from a and odd ones from b. With two lanes, an immediate of 1 gives [a1, b0].
    case ZYDIS_MNEMONIC_SHUFPD: case ZYDIS_MNEMONIC_VSHUFPD:
        for (size_t k = 0; k < w; k += 2)
            out[k] = a[k + ((imm >> k) & 1)], out[k + 1] = b[k + ((imm >> (k + 1)) & 1)];
        return select(m, i, out, w);
    // The upper lane stays as it was, so one lane is judged, while the three-operand form below
    // gathers both of its lanes from sources and has both judged.
    case ZYDIS_MNEMONIC_MOVHLPS:
        out = a;
        out[0] = b[1];
        return select(m, i, out, 1);
    case ZYDIS_MNEMONIC_VMOVHLPS:
        out = {b[1], a[1]};
        return select(m, i, out, 2);
    case ZYDIS_MNEMONIC_MOVDDUP: case ZYDIS_MNEMONIC_VMOVDDUP:
        for (size_t k = 0; k < w; k += 2)
            out[k] = out[k + 1] = a[k];
        return select(m, i, out, w);
    case ZYDIS_MNEMONIC_VPERMILPD:
        // The form with its control in a register or memory has no selector known here and goes to
        // the generic rules.
        if (!has_imm)
            return false;
        // Bit k picks within lane k's own pair: four lanes with an immediate of 5 give [a1, a0,
        // a3, a2].
        for (size_t k = 0; k < w; ++k)
            out[k] = a[(k & ~1ull) + ((imm >> k) & 1)];
        return select(m, i, out, w);
    case ZYDIS_MNEMONIC_VPERMPD: case ZYDIS_MNEMONIC_VPERMQ:
        if (!has_imm)
            return false;
        // Two bits per lane pick within a group of four, and the same eight bits serve each group.
        // An immediate of 0x4e gives [a2, a3, a0, a1], swapping the 128-bit halves.
        for (size_t k = 0; k < w; ++k)
            out[k] = a[(k & ~3ull) + ((imm >> (2 * (k & 3))) & 3)];
        return select(m, i, out, w);
    case ZYDIS_MNEMONIC_VALIGNQ:
        // The sources are joined with b below a and shifted down by whole lanes: four lanes with
        // an immediate of 1 give [b1, b2, b3, a0]. The mask relies on w being a power of two.
        for (size_t k = 0; k < w; ++k) {
            size_t j = k + (imm & (w - 1));
            out[k] = j < w ? b[j] : a[j - w];
        }
        return select(m, i, out, w);
    case ZYDIS_MNEMONIC_VSHUFF64X2: case ZYDIS_MNEMONIC_VSHUFI64X2:
        // 128-bit blocks: the lower half of the result from the first source,
        // the upper half from the second, each chosen by the immediate.
        for (size_t blk = 0; blk < w / 2; ++blk) {
            const Lanes &src = blk < w / 4 ? a : b;
            // Four lanes have two blocks to choose from, needing one bit; eight have four, needing
            // two. With eight lanes, 0x4e picks blocks 2 and 3 of a, then blocks 0 and 1 of b.
            size_t bits = w == 4 ? 1 : 2;
            size_t sel = (imm >> (bits * blk)) & ((1u << bits) - 1);
            // A block that the source does not have sends the instruction to the generic rules
            // before anything is written.
            if (2 * sel + 1 >= src.size())
                return false;
            out[2 * blk] = src[2 * sel], out[2 * blk + 1] = src[2 * sel + 1];
        }
        return select(m, i, out, w);
    default:
        return false;
    }
}

bool extract(Core &m, const Insn &i)
{
    Lanes v = m.read_lanes(i, i.op(1));
    const size_t w = lanes_of(i.op(0));
    // The immediate counts chunks of the destination's width: taking two lanes out of four with an
    // immediate of 1 starts at lane 2. The max() avoids a remainder by zero when the source has no
    // lanes.
    const size_t at = (i.op(2).imm * w) % std::max<size_t>(v.size(), 1);
    Lanes out(w);
    for (size_t k = 0; k < w && at + k < v.size(); ++k)
        out[k] = v[at + k];
    Op o{m, i, false};
    lanes_role(o, out, false, false);
    return m.write_lanes(i, i.op(0), out, true);
}

// vinsertf128 and its kin: a chunk of the third operand (a register, or
// memory: the upper half of a load that a tuning splits in two) placed over
// the second's lanes.
bool insert(Core &m, const Insn &i)
{
    if (i.visible_count() != 4 || !is_vector(i.op(0)) || i.op(3).kind != Operand::Kind::Immediate)
        return false;
    Lanes out = m.read_lanes(i, i.op(1));
    const Lanes chunk = m.read_lanes(i, i.op(2));
    const size_t w = lanes_of(i.op(0));
    // The chunk must fit a whole number of times into the destination, and be smaller than it, so
    // that every position computed below stays in range.
    if (chunk.empty() || chunk.size() >= w || w % chunk.size())
        return false;
    out.resize(w);
    // The immediate counts chunks: two lanes placed into eight with an immediate of 3 start at
    // lane 6.
    const size_t at = (i.op(3).imm * chunk.size()) % w;
    for (size_t k = 0; k < chunk.size(); ++k)
        out[at + k] = chunk[k];
    Op o{m, i, false};
    // The role comes from the chunk alone; the lanes it is placed over were judged when they were
    // loaded or moved.
    lanes_role(o, chunk, i.op(2).kind == Operand::Kind::Memory, false);
    return m.write_lanes(i, i.op(0), out, true);
}

bool zero_idiom(Core &m, const Insn &i)
{
    const size_t n = i.visible_count();
    // The last two operands are the sources in both the two- and three-operand forms. A register
    // xored with itself is zero whatever it held, even a value that is not known, and the zeros
    // can serve as S_0.
    const Operand &a = i.op(n - 2), &b = i.op(n - 1);
    if (!(a.kind == Operand::Kind::Register && b.kind == Operand::Kind::Register && a.reg == b.reg))
        return false;
    Lanes zeros(lanes_of(i.op(0)), Lane::constant(0));
    m.set_role(Role::None);
    return m.write_lanes(i, i.op(0), zeros, vex(i));
}

// vzeroupper clears bits 128 and up, vzeroall every bit, of the sixteen
// registers a VEX encoding can name; zmm16-31 keep what they hold.
bool zero_upper(Core &m, bool all)
{
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned k = all ? 0 : 2; k < 8; ++k)
            m.set_lane(r, k, Lane::constant(0));
    m.set_unjustified(Problem::OtherWorkInTimedRegion);
    return true;
}

bool fused(Core &m, const Insn &i)
{
    bool sum = false, elements = false;
    // The destination is read too, because many of these forms use it as a source, and the sum may
    // sit in any of the operands.
    for (size_t k = 0; k < i.visible_count(); ++k)
        for (const Lane &l : m.read_lanes(i, i.op(k))) {
            sum |= l.kind == Kind::Sum;
            elements |= data(l);
        }
    if (sum)
        m.problem(Problem::FusedMultiplyAdd, "a term fused into the sum: " + i.text());
    // The whole destination gets one verdict, in the scalar forms too. Since a Sum is also data, a
    // fused sum comes out Bad and cannot go on as a chain.
    Lanes out(lanes_of(i.op(0)),
              elements ? Lane::bad(Problem::FusedMultiplyAdd) : Lane::unknown());
    m.set_unjustified(Problem::FusedMultiplyAdd);
    return m.write_lanes(i, i.op(0), out, true);
}

// The rules' forms; any other form of their mnemonics takes the generic
// rules.
bool scalar_add(Core &m, const Insn &i) { return arithmetic(m, i, true, true); }
// The two flags are scalar, then is_add.
bool packed_add(Core &m, const Insn &i) { return arithmetic(m, i, false, true); }
bool scalar_multiply(Core &m, const Insn &i) { return arithmetic(m, i, true, false); }
bool packed_multiply(Core &m, const Insn &i) { return arithmetic(m, i, false, false); }

bool divides(Core &m, const Insn &i)
{
    // The pattern of most wrappers below: the lane rule is tried first, and a false from it, or
    // from its write_lanes(), sends the instruction on to the generic rules.
    return (i.visible_count() >= 2 && is_vector(i.op(0)) && divide(m, i)) || execute_generic(m, i);
}

bool converts(Core &m, const Insn &i) { return convert(m, i) || execute_generic(m, i); }

bool full_moves(Core &m, const Insn &i)
{
    // The form is chosen beforehand here, so a false from move_full() is returned as it is and not
    // tried again generically.
    return i.visible_count() == 2 && (is_vector(i.op(0)) || is_vector(i.op(1))) ? move_full(m, i)
                                                                                 : execute_generic(m, i);
}

bool scalar_moves(Core &m, const Insn &i)
{
    // The mnemonic movsd also names the string instruction that copies four bytes from memory to
    // memory. The category tells the two apart, and the string form must not be read as a move of
    // a double.
    return (i.category != ZYDIS_CATEGORY_STRINGOP && move_scalar(m, i)) || execute_generic(m, i);
}

bool half_moves(Core &m, const Insn &i) { return move_half(m, i) || execute_generic(m, i); }
bool inserts(Core &m, const Insn &i) { return insert(m, i) || execute_generic(m, i); }
bool zero_idioms(Core &m, const Insn &i) { return zero_idiom(m, i) || execute_generic(m, i); }
bool shuffles(Core &m, const Insn &i) { return shuffle(m, i) || execute_generic(m, i); }
bool zero_upper_lanes(Core &m, const Insn &) { return zero_upper(m, false); }
bool zero_all_lanes(Core &m, const Insn &) { return zero_upper(m, true); }

} // namespace

// Binds each mnemonic to its handler. A mnemonic with several forms is listed once, and its
// handler sorts them out by their operands.
void add_vector_semantics(SemanticsTable &t)
{
    // Every form of fused multiply-add: FMA3's three orders, FMA4's, the
    // negated and alternating ones, half precision's.
    t.add({ZYDIS_MNEMONIC_VFMADD132PD, ZYDIS_MNEMONIC_VFMADD132PH, ZYDIS_MNEMONIC_VFMADD132PS,
           ZYDIS_MNEMONIC_VFMADD132SD, ZYDIS_MNEMONIC_VFMADD132SH, ZYDIS_MNEMONIC_VFMADD132SS,
           ZYDIS_MNEMONIC_VFMADD213PD, ZYDIS_MNEMONIC_VFMADD213PH, ZYDIS_MNEMONIC_VFMADD213PS,
           ZYDIS_MNEMONIC_VFMADD213SD, ZYDIS_MNEMONIC_VFMADD213SH, ZYDIS_MNEMONIC_VFMADD213SS,
           ZYDIS_MNEMONIC_VFMADD231PD, ZYDIS_MNEMONIC_VFMADD231PH, ZYDIS_MNEMONIC_VFMADD231PS,
           ZYDIS_MNEMONIC_VFMADD231SD, ZYDIS_MNEMONIC_VFMADD231SH, ZYDIS_MNEMONIC_VFMADD231SS,
           ZYDIS_MNEMONIC_VFMADD233PS, ZYDIS_MNEMONIC_VFMADDCPH, ZYDIS_MNEMONIC_VFMADDCSH, ZYDIS_MNEMONIC_VFMADDPD,
           ZYDIS_MNEMONIC_VFMADDPS, ZYDIS_MNEMONIC_VFMADDSD, ZYDIS_MNEMONIC_VFMADDSS,
           ZYDIS_MNEMONIC_VFMADDSUB132PD, ZYDIS_MNEMONIC_VFMADDSUB132PH, ZYDIS_MNEMONIC_VFMADDSUB132PS,
           ZYDIS_MNEMONIC_VFMADDSUB213PD, ZYDIS_MNEMONIC_VFMADDSUB213PH, ZYDIS_MNEMONIC_VFMADDSUB213PS,
           ZYDIS_MNEMONIC_VFMADDSUB231PD, ZYDIS_MNEMONIC_VFMADDSUB231PH, ZYDIS_MNEMONIC_VFMADDSUB231PS,
           ZYDIS_MNEMONIC_VFMADDSUBPD, ZYDIS_MNEMONIC_VFMADDSUBPS, ZYDIS_MNEMONIC_VFMSUB132PD,
           ZYDIS_MNEMONIC_VFMSUB132PH, ZYDIS_MNEMONIC_VFMSUB132PS, ZYDIS_MNEMONIC_VFMSUB132SD,
           ZYDIS_MNEMONIC_VFMSUB132SH, ZYDIS_MNEMONIC_VFMSUB132SS, ZYDIS_MNEMONIC_VFMSUB213PD,
           ZYDIS_MNEMONIC_VFMSUB213PH, ZYDIS_MNEMONIC_VFMSUB213PS, ZYDIS_MNEMONIC_VFMSUB213SD,
           ZYDIS_MNEMONIC_VFMSUB213SH, ZYDIS_MNEMONIC_VFMSUB213SS, ZYDIS_MNEMONIC_VFMSUB231PD,
           ZYDIS_MNEMONIC_VFMSUB231PH, ZYDIS_MNEMONIC_VFMSUB231PS, ZYDIS_MNEMONIC_VFMSUB231SD,
           ZYDIS_MNEMONIC_VFMSUB231SH, ZYDIS_MNEMONIC_VFMSUB231SS, ZYDIS_MNEMONIC_VFMSUBADD132PD,
           ZYDIS_MNEMONIC_VFMSUBADD132PH, ZYDIS_MNEMONIC_VFMSUBADD132PS, ZYDIS_MNEMONIC_VFMSUBADD213PD,
           ZYDIS_MNEMONIC_VFMSUBADD213PH, ZYDIS_MNEMONIC_VFMSUBADD213PS, ZYDIS_MNEMONIC_VFMSUBADD231PD,
           ZYDIS_MNEMONIC_VFMSUBADD231PH, ZYDIS_MNEMONIC_VFMSUBADD231PS, ZYDIS_MNEMONIC_VFMSUBADDPD,
           ZYDIS_MNEMONIC_VFMSUBADDPS, ZYDIS_MNEMONIC_VFMSUBPD, ZYDIS_MNEMONIC_VFMSUBPS, ZYDIS_MNEMONIC_VFMSUBSD,
           ZYDIS_MNEMONIC_VFMSUBSS, ZYDIS_MNEMONIC_VFNMADD132PD, ZYDIS_MNEMONIC_VFNMADD132PH,
           ZYDIS_MNEMONIC_VFNMADD132PS, ZYDIS_MNEMONIC_VFNMADD132SD, ZYDIS_MNEMONIC_VFNMADD132SH,
           ZYDIS_MNEMONIC_VFNMADD132SS, ZYDIS_MNEMONIC_VFNMADD213PD, ZYDIS_MNEMONIC_VFNMADD213PH,
           ZYDIS_MNEMONIC_VFNMADD213PS, ZYDIS_MNEMONIC_VFNMADD213SD, ZYDIS_MNEMONIC_VFNMADD213SH,
           ZYDIS_MNEMONIC_VFNMADD213SS, ZYDIS_MNEMONIC_VFNMADD231PD, ZYDIS_MNEMONIC_VFNMADD231PH,
           ZYDIS_MNEMONIC_VFNMADD231PS, ZYDIS_MNEMONIC_VFNMADD231SD, ZYDIS_MNEMONIC_VFNMADD231SH,
           ZYDIS_MNEMONIC_VFNMADD231SS, ZYDIS_MNEMONIC_VFNMADDPD, ZYDIS_MNEMONIC_VFNMADDPS,
           ZYDIS_MNEMONIC_VFNMADDSD, ZYDIS_MNEMONIC_VFNMADDSS, ZYDIS_MNEMONIC_VFNMSUB132PD,
           ZYDIS_MNEMONIC_VFNMSUB132PH, ZYDIS_MNEMONIC_VFNMSUB132PS, ZYDIS_MNEMONIC_VFNMSUB132SD,
           ZYDIS_MNEMONIC_VFNMSUB132SH, ZYDIS_MNEMONIC_VFNMSUB132SS, ZYDIS_MNEMONIC_VFNMSUB213PD,
           ZYDIS_MNEMONIC_VFNMSUB213PH, ZYDIS_MNEMONIC_VFNMSUB213PS, ZYDIS_MNEMONIC_VFNMSUB213SD,
           ZYDIS_MNEMONIC_VFNMSUB213SH, ZYDIS_MNEMONIC_VFNMSUB213SS, ZYDIS_MNEMONIC_VFNMSUB231PD,
           ZYDIS_MNEMONIC_VFNMSUB231PH, ZYDIS_MNEMONIC_VFNMSUB231PS, ZYDIS_MNEMONIC_VFNMSUB231SD,
           ZYDIS_MNEMONIC_VFNMSUB231SH, ZYDIS_MNEMONIC_VFNMSUB231SS, ZYDIS_MNEMONIC_VFNMSUBPD,
           ZYDIS_MNEMONIC_VFNMSUBPS, ZYDIS_MNEMONIC_VFNMSUBSD, ZYDIS_MNEMONIC_VFNMSUBSS},
          fused, Role::None, FusedMultiplyAdd | WholeLanes);
    t.add({ZYDIS_MNEMONIC_ADDSD, ZYDIS_MNEMONIC_VADDSD}, scalar_add, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_ADDPD, ZYDIS_MNEMONIC_VADDPD}, packed_add, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_MULSD, ZYDIS_MNEMONIC_VMULSD}, scalar_multiply, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_MULPD, ZYDIS_MNEMONIC_VMULPD}, packed_multiply, Role::None, WholeLanes);
    // divide() works out lane 0 and copies the others from the dividend, so it suits the scalar
    // mnemonics alone.
    t.add({ZYDIS_MNEMONIC_DIVSD, ZYDIS_MNEMONIC_VDIVSD}, divides, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_CVTSI2SD, ZYDIS_MNEMONIC_VCVTSI2SD}, converts, Role::None, WholeLanes);
    // Lanes are tracked as 64-bit contents, so aligned, unaligned, integer and floating-point
    // moves share one rule.
    t.add({ZYDIS_MNEMONIC_MOVAPD, ZYDIS_MNEMONIC_MOVUPD, ZYDIS_MNEMONIC_MOVAPS, ZYDIS_MNEMONIC_MOVUPS,
           ZYDIS_MNEMONIC_MOVDQA, ZYDIS_MNEMONIC_MOVDQU, ZYDIS_MNEMONIC_VMOVAPD, ZYDIS_MNEMONIC_VMOVUPD,
           ZYDIS_MNEMONIC_VMOVAPS, ZYDIS_MNEMONIC_VMOVUPS, ZYDIS_MNEMONIC_VMOVDQA, ZYDIS_MNEMONIC_VMOVDQU,
           ZYDIS_MNEMONIC_VMOVDQA64, ZYDIS_MNEMONIC_VMOVDQU64, ZYDIS_MNEMONIC_VMOVDQA32, ZYDIS_MNEMONIC_VMOVDQU32},
          full_moves, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_MOVSD, ZYDIS_MNEMONIC_VMOVSD, ZYDIS_MNEMONIC_MOVQ, ZYDIS_MNEMONIC_VMOVQ}, scalar_moves,
          Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_MOVHPD, ZYDIS_MNEMONIC_VMOVHPD, ZYDIS_MNEMONIC_MOVLPD, ZYDIS_MNEMONIC_VMOVLPD}, half_moves,
          Role::None, WholeLanes);
    // extract() takes the chunk's size from the destination, so the 128- and 256-bit forms need no
    // separate handlers.
    t.add({ZYDIS_MNEMONIC_VEXTRACTF128, ZYDIS_MNEMONIC_VEXTRACTI128, ZYDIS_MNEMONIC_VEXTRACTF64X2,
           ZYDIS_MNEMONIC_VEXTRACTI64X2, ZYDIS_MNEMONIC_VEXTRACTF32X4, ZYDIS_MNEMONIC_VEXTRACTI32X4,
           ZYDIS_MNEMONIC_VEXTRACTF64X4, ZYDIS_MNEMONIC_VEXTRACTI64X4, ZYDIS_MNEMONIC_VEXTRACTF32X8,
           ZYDIS_MNEMONIC_VEXTRACTI32X8},
          extract, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_VINSERTF128, ZYDIS_MNEMONIC_VINSERTI128, ZYDIS_MNEMONIC_VINSERTF64X2,
           ZYDIS_MNEMONIC_VINSERTI64X2, ZYDIS_MNEMONIC_VINSERTF64X4, ZYDIS_MNEMONIC_VINSERTI64X4},
          inserts, Role::None, WholeLanes);
    t.add({ZYDIS_MNEMONIC_PXOR, ZYDIS_MNEMONIC_XORPD, ZYDIS_MNEMONIC_XORPS, ZYDIS_MNEMONIC_VPXOR, ZYDIS_MNEMONIC_VXORPD,
           ZYDIS_MNEMONIC_VXORPS, ZYDIS_MNEMONIC_VPXORD, ZYDIS_MNEMONIC_VPXORQ},
          zero_idioms, Role::None, WholeLanes);
    // The decoder gives these no operands: they must not take the guard on
    // whole lanes, which sends a form that names none to the generic rules,
    // and those would leave the lanes they clear as they were.
    t.add({ZYDIS_MNEMONIC_VZEROUPPER}, zero_upper_lanes);
    t.add({ZYDIS_MNEMONIC_VZEROALL}, zero_all_lanes);
    // Each mnemonic here has a case in shuffle()'s switch; one added without a case would fall to
    // its default and on to the generic rules.
    t.add({ZYDIS_MNEMONIC_UNPCKHPD, ZYDIS_MNEMONIC_VUNPCKHPD, ZYDIS_MNEMONIC_UNPCKLPD, ZYDIS_MNEMONIC_VUNPCKLPD,
           ZYDIS_MNEMONIC_SHUFPD, ZYDIS_MNEMONIC_VSHUFPD, ZYDIS_MNEMONIC_MOVHLPS, ZYDIS_MNEMONIC_VMOVHLPS,
           ZYDIS_MNEMONIC_MOVDDUP, ZYDIS_MNEMONIC_VMOVDDUP, ZYDIS_MNEMONIC_VPERMILPD, ZYDIS_MNEMONIC_VPERMPD,
           ZYDIS_MNEMONIC_VPERMQ, ZYDIS_MNEMONIC_VALIGNQ, ZYDIS_MNEMONIC_VSHUFF64X2, ZYDIS_MNEMONIC_VSHUFI64X2},
          shuffles, Role::None, WholeLanes);
}

} // namespace sumcheck
