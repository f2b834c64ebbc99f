// Every instruction without rules of its own: its results are values the sum
// must never depend on, found from the decoder's operands and flags alone,
// so that nothing the machine does not model can pass as the chain.
#include "semantics.h"

#include <string>

namespace sumcheck {

namespace {

// Two sources settle this: the decoder's category first, then the trait add_generic_traits sets by
// mnemonic. execute_generic asks it only inside the timed region, so a true answer costs nothing
// elsewhere.
bool system_or_timing(const Insn &i)
{
    switch (i.category) {
    case ZYDIS_CATEGORY_SYSTEM: case ZYDIS_CATEGORY_SYSCALL: case ZYDIS_CATEGORY_SYSRET: case ZYDIS_CATEGORY_IO:
    case ZYDIS_CATEGORY_IOSTRINGOP: case ZYDIS_CATEGORY_INTERRUPT: case ZYDIS_CATEGORY_RDRAND:
    case ZYDIS_CATEGORY_RDSEED: case ZYDIS_CATEGORY_SERIALIZE:
        return true;
    default:
        break;
    }
    // The category need not name every such instruction: CPUID, RDTSC, RDTSCP and RDPMC count here
    // through their mark, whatever category the decoder gives them.
    return semantics()[i.mnemonic].has(SystemOrTiming);
}

// Mask, MMX, x87 and general registers all answer false. execute_generic therefore does not read
// them as lanes, and writes them as an unknown integer instead.
bool is_vector(ZydisRegister r)
{
    auto c = ZydisRegisterGetClass(r);
    return c == ZYDIS_REGCLASS_XMM || c == ZYDIS_REGCLASS_YMM || c == ZYDIS_REGCLASS_ZMM;
}

// An instruction that only moves lanes or bits about (a shuffle, a blend, a
// broadcast, a move of a form it has no rules for): moving doubled elements
// down to be added is what a faithful build does, so without rules for it
// the machine cannot tell a fault from the chain.
bool moves_lanes(const Insn &i) { return semantics()[i.mnemonic].has(MovesLanes); }

} // namespace

// Names the fault for an instruction that does not merely move lanes, from its operands' element
// types alone. execute_generic passes the answer to m.problem, to the bad lanes it writes and to
// set_unjustified, so a new return value here reaches all three.
Problem kind_of(const Insn &i)
{
    // The first operand that matches decides, so operand order matters. VCVTPS2DQ has an integer
    // vector destination ahead of its single-precision source, and so counts as integer work,
    // while VCVTPS2PD writes doubles, passes its first operand and is caught at the second.
    for (const auto &op : i.operands) {
        // Any kind of operand will do here, memory and hidden ones included, unlike the integer
        // test below.
        if (op.element_type == ZYDIS_ELEMENT_TYPE_FLOAT32 || op.element_type == ZYDIS_ELEMENT_TYPE_FLOAT16)
            return Problem::SinglePrecision;
        // Integer elements count only in a vector register the instruction's text names. PADDQ on
        // XMM registers is integer work; ADD on RAX is not, since general registers carry ordinary
        // indexes and counts, and it falls through to the last return.
        if (op.element_type == ZYDIS_ELEMENT_TYPE_INT || op.element_type == ZYDIS_ELEMENT_TYPE_UINT)
            if (op.kind != Operand::Kind::Immediate && op.visible && op.kind == Operand::Kind::Register && is_vector(op.reg))
                return Problem::IntegerWork;
    }
    return Problem::OtherWorkInTimedRegion;
}

// Works in a fixed order: traps, direct system calls, timing, counter reads, then sources, then
// destinations. All sources are read before any destination is written, because an instruction may
// overwrite its own input, and the taint must come from the old value. m.fail returns at once,
// while m.problem records and lets the instruction run on.
bool execute_generic(Core &m, const Insn &i)
{
    // A trap ends the process: nothing after it runs.
    if (i.mnemonic == ZYDIS_MNEMONIC_UD0 || i.mnemonic == ZYDIS_MNEMONIC_UD1 || i.mnemonic == ZYDIS_MNEMONIC_UD2 ||
        i.mnemonic == ZYDIS_MNEMONIC_HLT)
        return m.fail("a trap, where the process ends: " + i.text());
    // Nothing in this branch returns except a mapping that may touch code. The registers and flags
    // the decoder lists as written by the call are still made unknown by the code further down.
    if (i.mnemonic == ZYDIS_MNEMONIC_SYSCALL || i.mnemonic == ZYDIS_MNEMONIC_SYSENTER || i.mnemonic == ZYDIS_MNEMONIC_INT ||
        i.mnemonic == ZYDIS_MNEMONIC_INT1 || i.mnemonic == ZYDIS_MNEMONIC_INT3 || i.mnemonic == ZYDIS_MNEMONIC_INTO) {
        // The Linux x86-64 order for SYSCALL: RDI, RSI, RDX and R10 by their hardware numbers,
        // with the call's own number in RAX, gpr(0).
        const Int args[4] = {m.gpr(7), m.gpr(6), m.gpr(2), m.gpr(10)};
        // Only SYSCALL has its number and arguments looked at. INT, SYSENTER and the rest are
        // taken as NotMemory, so they are always reported below.
        const Mapping mapping = i.mnemonic == ZYDIS_MNEMONIC_SYSCALL ? memory_mapping(m, m.gpr(0), args) : Mapping::NotMemory;
        // This must come before anything is forgotten or reported: once the code bytes may have
        // changed, following the file's instructions further proves nothing.
        if (mapping == Mapping::MayTouchCode)
            return m.fail("a system call that may map, protect or unmap the program's code, so that what runs may "
                          "not be the file's bytes: " + i.text());
        // What the machine knew of memory is dropped for every call that gets this far, since the
        // kernel may have written to it. The flag tells an ordinary call from a mapping.
        m.forget_data(mapping == Mapping::NotMemory);
        // A mapping that cannot touch code is forgiven the direct call: its data is forgotten but
        // no problem is recorded.
        if (mapping == Mapping::NotMemory)
            m.problem(Problem::WorkBesideTheProgram, "the system called directly, past the C library: " + i.text());
    }
    // A recorded problem, not a failure, so the walk goes on. An RDTSC in the timed region is
    // reported here and still gets its counter values just below.
    if (m.in_timed_region() && system_or_timing(i))
        m.problem(Problem::OtherWorkInTimedRegion, "a system or timing instruction: " + i.text());
    // A clock of its own (the time stamp counter read for the report): its
    // values are followed as the counters', so that a report printed from
    // them is shown not to be the clock's.
    if (i.mnemonic == ZYDIS_MNEMONIC_RDTSC || i.mnemonic == ZYDIS_MNEMONIC_RDTSCP || i.mnemonic == ZYDIS_MNEMONIC_RDPMC) {
        // The integer rules keep this base through arithmetic: a Counter combined with a number or
        // another Counter stays a Counter, so a later subtraction or division does not hide where
        // the value came from.
        const Int counter = Int::of(Int::Base::Counter, 0);
        // The result is split over EDX:EAX, and both halves get the base. RDTSCP also fills ECX,
        // hence the extra line for gpr(1).
        m.set_gpr(0, counter), m.set_gpr(2, counter);
        if (i.mnemonic == ZYDIS_MNEMONIC_RDTSCP)
            m.set_gpr(1, counter);
        // Returning here matters: the destination loop below would overwrite these registers with
        // unknown integers and lose the trace.
        return true;
    }
    // data means some source lane holds an element, a double, the sum or an already bad value; sum
    // means one holds the sum itself, so sum implies data. One such lane among many taints the
    // whole instruction.
    bool data = false, sum = false;
    for (const auto &op : i.operands) {
        // Skips what cannot bring in lanes: operands not read, registers outside the vector
        // classes, immediates, and memory operands whose address is computed but never loaded.
        if (!op.reads() || (op.kind == Operand::Kind::Register && !is_vector(op.reg)) ||
            (op.kind == Operand::Kind::Memory && op.mem.address_only) || op.kind == Operand::Kind::Immediate)
            continue;
        for (const Lane &l : m.read_lanes(i, op)) {
            // Bad lanes count as data, so the taint survives a chain of unmodelled instructions
            // instead of fading to unknown at the second one.
            data |= l.kind == Lane::Kind::Elem || l.kind == Lane::Kind::Double || l.kind == Lane::Kind::Bad || l.kind == Lane::Kind::Sum;
            sum |= l.kind == Lane::Kind::Sum;
        }
    }
    // The mark goes first because kind_of would blame the program for a gap in the rules: PSHUFD
    // would come out as integer work and SHUFPS as single precision.
    const Problem kind = moves_lanes(i) ? Problem::NotUnderstood : kind_of(i);
    // kind_of never returns NotUnderstood, so this stops only on marked instructions. A VPERMPD of
    // loaded elements in the timed region ends the check; outside the region it goes on and writes
    // bad lanes.
    if (m.in_timed_region() && data && kind == Problem::NotUnderstood)
        return m.fail("elements or the sum moved by an instruction the machine has no rules for: " + i.text());
    // Applies outside the timed region too, so the sum cannot be altered unnoticed between the
    // loop and its use.
    if (sum)
        m.problem(kind, "the sum goes through " + i.text());
    for (const auto &op : i.operands) {
        if (!op.writes())
            continue;
        // full_register folds ESP and SP into RSP. Stack addresses are kept as offsets from this
        // register, so an unknown value in it would leave later stack accesses without a place;
        // both checks therefore fail rather than write unknown.
        if (op.kind == Operand::Kind::Register && full_register(op.reg) == ZYDIS_REGISTER_RSP &&
            i.category != ZYDIS_CATEGORY_PUSH && i.category != ZYDIS_CATEGORY_POP)
            return m.fail("the stack pointer changed by an instruction the machine does not follow: " + i.text());
        if (op.kind == Operand::Kind::Register && full_register(op.reg) == ZYDIS_REGISTER_RSP)
            return m.fail("a push or pop the machine does not follow: " + i.text());
        if (op.kind == Operand::Kind::Register && is_vector(op.reg)) {
            // Every lane of the destination gets the same value, as nothing says which source lane
            // went where. The bad lane carries the kind along with it.
            std::vector<Lane> out(lanes_of(op), data ? Lane::bad(kind) : Lane::unknown());
            // VEX and EVEX forms clear the register above the destination's width, while legacy
            // SSE forms leave those bits alone; the last argument tells the two apart.
            m.write_lanes(i, op, out, i.encoding != ZYDIS_INSTRUCTION_ENCODING_LEGACY);
        } else if (op.kind == Operand::Kind::Register) {
            // An integer cannot carry a bad lane, so when data moves from a vector to a general
            // register only set_unjustified, further down, keeps a trace of it.
            m.set_reg(op.reg, Int::unknown());
        } else if (op.kind == Operand::Kind::Memory && !op.mem.address_only) {
            // A string store repeats as often as its count says: where it
            // ends is not its operand's width.
            // One on the stack with a count it knows stays there: not the
            // array the fill stores.
            if (!op.visible)
                m.forget_data(m.address(i, op).base == Int::Base::Stack && m.gpr(1).is_number() &&
                              static_cast<uint64_t>(m.gpr(1).v) < (1u << 20));
            // Width is in bits: a 256-bit store covers 32 bytes. The lower bound of 1 keeps an
            // operand with a width under 8 from becoming a store of no bytes.
            m.store(m.address(i, op), std::max(1, op.width / 8), {});
        }
    }
    // Done only if flags are written: a vector instruction between a compare and its jump must
    // leave the compare's flags for the jump to read.
    if (i.flags_written)
        m.set_flags(Flags{});
    if (data) {
        m.set_unjustified(kind);
    }
    return true;
}

namespace {

// Lanes reordered or chosen, within a register or across two.
void mark_shuffles(SemanticsTable &t)
{
    // The table is keyed by mnemonic, so a mark covers every width and form. One left out would be
    // judged by kind_of and, in the timed region, recorded as a problem where a marked one fails.
    t.mark({
        // shuffles
        ZYDIS_MNEMONIC_PSHUFB, ZYDIS_MNEMONIC_PSHUFD, ZYDIS_MNEMONIC_PSHUFHW, ZYDIS_MNEMONIC_PSHUFLW,
        ZYDIS_MNEMONIC_PSHUFW, ZYDIS_MNEMONIC_SHUFPD, ZYDIS_MNEMONIC_SHUFPS, ZYDIS_MNEMONIC_VPSHUFB,
        ZYDIS_MNEMONIC_VPSHUFBITQMB, ZYDIS_MNEMONIC_VPSHUFD, ZYDIS_MNEMONIC_VPSHUFHW, ZYDIS_MNEMONIC_VPSHUFLW,
        ZYDIS_MNEMONIC_VSHUFF32X4, ZYDIS_MNEMONIC_VSHUFF64X2, ZYDIS_MNEMONIC_VSHUFI32X4, ZYDIS_MNEMONIC_VSHUFI64X2,
        ZYDIS_MNEMONIC_VSHUFPD, ZYDIS_MNEMONIC_VSHUFPS,
        // permutes
        ZYDIS_MNEMONIC_VPERM2F128, ZYDIS_MNEMONIC_VPERM2I128, ZYDIS_MNEMONIC_VPERMB, ZYDIS_MNEMONIC_VPERMD,
        ZYDIS_MNEMONIC_VPERMF32X4, ZYDIS_MNEMONIC_VPERMI2B, ZYDIS_MNEMONIC_VPERMI2D, ZYDIS_MNEMONIC_VPERMI2PD,
        ZYDIS_MNEMONIC_VPERMI2PS, ZYDIS_MNEMONIC_VPERMI2Q, ZYDIS_MNEMONIC_VPERMI2W, ZYDIS_MNEMONIC_VPERMIL2PD,
        ZYDIS_MNEMONIC_VPERMIL2PS, ZYDIS_MNEMONIC_VPERMILPD, ZYDIS_MNEMONIC_VPERMILPS, ZYDIS_MNEMONIC_VPERMPD,
        ZYDIS_MNEMONIC_VPERMPS, ZYDIS_MNEMONIC_VPERMQ, ZYDIS_MNEMONIC_VPERMT2B, ZYDIS_MNEMONIC_VPERMT2D,
        ZYDIS_MNEMONIC_VPERMT2PD, ZYDIS_MNEMONIC_VPERMT2PS, ZYDIS_MNEMONIC_VPERMT2Q, ZYDIS_MNEMONIC_VPERMT2W,
        ZYDIS_MNEMONIC_VPERMW, ZYDIS_MNEMONIC_VPPERM,
        // unpacks
        ZYDIS_MNEMONIC_KUNPCKBW, ZYDIS_MNEMONIC_KUNPCKDQ, ZYDIS_MNEMONIC_KUNPCKWD, ZYDIS_MNEMONIC_PUNPCKHBW,
        ZYDIS_MNEMONIC_PUNPCKHDQ, ZYDIS_MNEMONIC_PUNPCKHQDQ, ZYDIS_MNEMONIC_PUNPCKHWD, ZYDIS_MNEMONIC_PUNPCKLBW,
        ZYDIS_MNEMONIC_PUNPCKLDQ, ZYDIS_MNEMONIC_PUNPCKLQDQ, ZYDIS_MNEMONIC_PUNPCKLWD, ZYDIS_MNEMONIC_UNPCKHPD,
        ZYDIS_MNEMONIC_UNPCKHPS, ZYDIS_MNEMONIC_UNPCKLPD, ZYDIS_MNEMONIC_UNPCKLPS, ZYDIS_MNEMONIC_VPUNPCKHBW,
        ZYDIS_MNEMONIC_VPUNPCKHDQ, ZYDIS_MNEMONIC_VPUNPCKHQDQ, ZYDIS_MNEMONIC_VPUNPCKHWD,
        ZYDIS_MNEMONIC_VPUNPCKLBW, ZYDIS_MNEMONIC_VPUNPCKLDQ, ZYDIS_MNEMONIC_VPUNPCKLQDQ,
        ZYDIS_MNEMONIC_VPUNPCKLWD, ZYDIS_MNEMONIC_VUNPCKHPD, ZYDIS_MNEMONIC_VUNPCKHPS, ZYDIS_MNEMONIC_VUNPCKLPD,
        ZYDIS_MNEMONIC_VUNPCKLPS,
        // blends
        ZYDIS_MNEMONIC_BLENDPD, ZYDIS_MNEMONIC_BLENDPS, ZYDIS_MNEMONIC_BLENDVPD, ZYDIS_MNEMONIC_BLENDVPS,
        ZYDIS_MNEMONIC_PBLENDVB, ZYDIS_MNEMONIC_PBLENDW, ZYDIS_MNEMONIC_VBLENDMPD, ZYDIS_MNEMONIC_VBLENDMPS,
        ZYDIS_MNEMONIC_VBLENDPD, ZYDIS_MNEMONIC_VBLENDPS, ZYDIS_MNEMONIC_VBLENDVPD, ZYDIS_MNEMONIC_VBLENDVPS,
        ZYDIS_MNEMONIC_VPBLENDD, ZYDIS_MNEMONIC_VPBLENDMB, ZYDIS_MNEMONIC_VPBLENDMD, ZYDIS_MNEMONIC_VPBLENDMQ,
        ZYDIS_MNEMONIC_VPBLENDMW, ZYDIS_MNEMONIC_VPBLENDVB, ZYDIS_MNEMONIC_VPBLENDW,
        // alignments
        ZYDIS_MNEMONIC_PALIGNR, ZYDIS_MNEMONIC_VALIGND, ZYDIS_MNEMONIC_VALIGNQ, ZYDIS_MNEMONIC_VPALIGNR
    }, MovesLanes);
}

// Lanes moved between registers of different widths, or repeated.
void mark_inserts_and_extracts(SemanticsTable &t)
{
    t.mark({
        // inserts
        ZYDIS_MNEMONIC_INSERTPS, ZYDIS_MNEMONIC_INSERTQ, ZYDIS_MNEMONIC_VINSERTF128, ZYDIS_MNEMONIC_VINSERTF32X4,
        ZYDIS_MNEMONIC_VINSERTF32X8, ZYDIS_MNEMONIC_VINSERTF64X2, ZYDIS_MNEMONIC_VINSERTF64X4,
        ZYDIS_MNEMONIC_VINSERTI128, ZYDIS_MNEMONIC_VINSERTI32X4, ZYDIS_MNEMONIC_VINSERTI32X8,
        ZYDIS_MNEMONIC_VINSERTI64X2, ZYDIS_MNEMONIC_VINSERTI64X4, ZYDIS_MNEMONIC_VINSERTPS,
        // extracts
        ZYDIS_MNEMONIC_EXTRACTPS, ZYDIS_MNEMONIC_KEXTRACT, ZYDIS_MNEMONIC_VEXTRACTF128,
        ZYDIS_MNEMONIC_VEXTRACTF32X4, ZYDIS_MNEMONIC_VEXTRACTF32X8, ZYDIS_MNEMONIC_VEXTRACTF64X2,
        ZYDIS_MNEMONIC_VEXTRACTF64X4, ZYDIS_MNEMONIC_VEXTRACTI128, ZYDIS_MNEMONIC_VEXTRACTI32X4,
        ZYDIS_MNEMONIC_VEXTRACTI32X8, ZYDIS_MNEMONIC_VEXTRACTI64X2, ZYDIS_MNEMONIC_VEXTRACTI64X4,
        ZYDIS_MNEMONIC_VEXTRACTPS,
        // broadcasts
        ZYDIS_MNEMONIC_VBROADCASTF128, ZYDIS_MNEMONIC_VBROADCASTF32X2, ZYDIS_MNEMONIC_VBROADCASTF32X4,
        ZYDIS_MNEMONIC_VBROADCASTF32X8, ZYDIS_MNEMONIC_VBROADCASTF64X2, ZYDIS_MNEMONIC_VBROADCASTF64X4,
        ZYDIS_MNEMONIC_VBROADCASTI128, ZYDIS_MNEMONIC_VBROADCASTI32X2, ZYDIS_MNEMONIC_VBROADCASTI32X4,
        ZYDIS_MNEMONIC_VBROADCASTI32X8, ZYDIS_MNEMONIC_VBROADCASTI64X2, ZYDIS_MNEMONIC_VBROADCASTI64X4,
        ZYDIS_MNEMONIC_VBROADCASTSD, ZYDIS_MNEMONIC_VBROADCASTSS, ZYDIS_MNEMONIC_VPBROADCASTB,
        ZYDIS_MNEMONIC_VPBROADCASTD, ZYDIS_MNEMONIC_VPBROADCASTMB2Q, ZYDIS_MNEMONIC_VPBROADCASTMW2D,
        ZYDIS_MNEMONIC_VPBROADCASTQ, ZYDIS_MNEMONIC_VPBROADCASTW
    }, MovesLanes);
}

// Moves of every kind.
void mark_moves(SemanticsTable &t)
{
    // MOV, MOVZX, MOVSX and MOVSXD also have a handler in the integer rules; their mark matters
    // when that handler passes a form on to execute_generic. MOVSD names both the string move and
    // the scalar double move, and both fall under it.
    t.mark({
        // moves of every kind: conditional, masked, non-temporal, extending, to and from masks
        ZYDIS_MNEMONIC_BNDMOV, ZYDIS_MNEMONIC_CMOVB, ZYDIS_MNEMONIC_CMOVBE, ZYDIS_MNEMONIC_CMOVL,
        ZYDIS_MNEMONIC_CMOVLE, ZYDIS_MNEMONIC_CMOVNB, ZYDIS_MNEMONIC_CMOVNBE, ZYDIS_MNEMONIC_CMOVNL,
        ZYDIS_MNEMONIC_CMOVNLE, ZYDIS_MNEMONIC_CMOVNO, ZYDIS_MNEMONIC_CMOVNP, ZYDIS_MNEMONIC_CMOVNS,
        ZYDIS_MNEMONIC_CMOVNZ, ZYDIS_MNEMONIC_CMOVO, ZYDIS_MNEMONIC_CMOVP, ZYDIS_MNEMONIC_CMOVS,
        ZYDIS_MNEMONIC_CMOVZ, ZYDIS_MNEMONIC_FCMOVB, ZYDIS_MNEMONIC_FCMOVBE, ZYDIS_MNEMONIC_FCMOVE,
        ZYDIS_MNEMONIC_FCMOVNB, ZYDIS_MNEMONIC_FCMOVNBE, ZYDIS_MNEMONIC_FCMOVNE, ZYDIS_MNEMONIC_FCMOVNU,
        ZYDIS_MNEMONIC_FCMOVU, ZYDIS_MNEMONIC_KMOV, ZYDIS_MNEMONIC_KMOVB, ZYDIS_MNEMONIC_KMOVD,
        ZYDIS_MNEMONIC_KMOVQ, ZYDIS_MNEMONIC_KMOVW, ZYDIS_MNEMONIC_MASKMOVDQU, ZYDIS_MNEMONIC_MASKMOVQ,
        ZYDIS_MNEMONIC_MOV, ZYDIS_MNEMONIC_MOVAPD, ZYDIS_MNEMONIC_MOVAPS, ZYDIS_MNEMONIC_MOVBE,
        ZYDIS_MNEMONIC_MOVD, ZYDIS_MNEMONIC_MOVDDUP, ZYDIS_MNEMONIC_MOVDIR64B, ZYDIS_MNEMONIC_MOVDIRI,
        ZYDIS_MNEMONIC_MOVDQ2Q, ZYDIS_MNEMONIC_MOVDQA, ZYDIS_MNEMONIC_MOVDQU, ZYDIS_MNEMONIC_MOVHLPS,
        ZYDIS_MNEMONIC_MOVHPD, ZYDIS_MNEMONIC_MOVHPS, ZYDIS_MNEMONIC_MOVLHPS, ZYDIS_MNEMONIC_MOVLPD,
        ZYDIS_MNEMONIC_MOVLPS, ZYDIS_MNEMONIC_MOVMSKPD, ZYDIS_MNEMONIC_MOVMSKPS, ZYDIS_MNEMONIC_MOVNTDQ,
        ZYDIS_MNEMONIC_MOVNTDQA, ZYDIS_MNEMONIC_MOVNTI, ZYDIS_MNEMONIC_MOVNTPD, ZYDIS_MNEMONIC_MOVNTPS,
        ZYDIS_MNEMONIC_MOVNTQ, ZYDIS_MNEMONIC_MOVNTSD, ZYDIS_MNEMONIC_MOVNTSS, ZYDIS_MNEMONIC_MOVQ,
        ZYDIS_MNEMONIC_MOVQ2DQ, ZYDIS_MNEMONIC_MOVSB, ZYDIS_MNEMONIC_MOVSD, ZYDIS_MNEMONIC_MOVSHDUP,
        ZYDIS_MNEMONIC_MOVSLDUP, ZYDIS_MNEMONIC_MOVSQ, ZYDIS_MNEMONIC_MOVSS, ZYDIS_MNEMONIC_MOVSW,
        ZYDIS_MNEMONIC_MOVSX, ZYDIS_MNEMONIC_MOVSXD, ZYDIS_MNEMONIC_MOVUPD, ZYDIS_MNEMONIC_MOVUPS,
        ZYDIS_MNEMONIC_MOVZX, ZYDIS_MNEMONIC_PMOVMSKB, ZYDIS_MNEMONIC_PMOVSXBD, ZYDIS_MNEMONIC_PMOVSXBQ,
        ZYDIS_MNEMONIC_PMOVSXBW, ZYDIS_MNEMONIC_PMOVSXDQ, ZYDIS_MNEMONIC_PMOVSXWD, ZYDIS_MNEMONIC_PMOVSXWQ,
        ZYDIS_MNEMONIC_PMOVZXBD, ZYDIS_MNEMONIC_PMOVZXBQ, ZYDIS_MNEMONIC_PMOVZXBW, ZYDIS_MNEMONIC_PMOVZXDQ,
        ZYDIS_MNEMONIC_PMOVZXWD, ZYDIS_MNEMONIC_PMOVZXWQ, ZYDIS_MNEMONIC_VMASKMOVDQU, ZYDIS_MNEMONIC_VMASKMOVPD,
        ZYDIS_MNEMONIC_VMASKMOVPS, ZYDIS_MNEMONIC_VMOVAPD, ZYDIS_MNEMONIC_VMOVAPS, ZYDIS_MNEMONIC_VMOVD,
        ZYDIS_MNEMONIC_VMOVDDUP, ZYDIS_MNEMONIC_VMOVDQA, ZYDIS_MNEMONIC_VMOVDQA32, ZYDIS_MNEMONIC_VMOVDQA64,
        ZYDIS_MNEMONIC_VMOVDQU, ZYDIS_MNEMONIC_VMOVDQU16, ZYDIS_MNEMONIC_VMOVDQU32, ZYDIS_MNEMONIC_VMOVDQU64,
        ZYDIS_MNEMONIC_VMOVDQU8, ZYDIS_MNEMONIC_VMOVHLPS, ZYDIS_MNEMONIC_VMOVHPD, ZYDIS_MNEMONIC_VMOVHPS,
        ZYDIS_MNEMONIC_VMOVLHPS, ZYDIS_MNEMONIC_VMOVLPD, ZYDIS_MNEMONIC_VMOVLPS, ZYDIS_MNEMONIC_VMOVMSKPD,
        ZYDIS_MNEMONIC_VMOVMSKPS, ZYDIS_MNEMONIC_VMOVNRAPD, ZYDIS_MNEMONIC_VMOVNRAPS, ZYDIS_MNEMONIC_VMOVNRNGOAPD,
        ZYDIS_MNEMONIC_VMOVNRNGOAPS, ZYDIS_MNEMONIC_VMOVNTDQ, ZYDIS_MNEMONIC_VMOVNTDQA, ZYDIS_MNEMONIC_VMOVNTPD,
        ZYDIS_MNEMONIC_VMOVNTPS, ZYDIS_MNEMONIC_VMOVQ, ZYDIS_MNEMONIC_VMOVSD, ZYDIS_MNEMONIC_VMOVSH,
        ZYDIS_MNEMONIC_VMOVSHDUP, ZYDIS_MNEMONIC_VMOVSLDUP, ZYDIS_MNEMONIC_VMOVSS, ZYDIS_MNEMONIC_VMOVUPD,
        ZYDIS_MNEMONIC_VMOVUPS, ZYDIS_MNEMONIC_VMOVW, ZYDIS_MNEMONIC_VPCMOV, ZYDIS_MNEMONIC_VPMASKMOVD,
        ZYDIS_MNEMONIC_VPMASKMOVQ, ZYDIS_MNEMONIC_VPMOVB2M, ZYDIS_MNEMONIC_VPMOVD2M, ZYDIS_MNEMONIC_VPMOVDB,
        ZYDIS_MNEMONIC_VPMOVDW, ZYDIS_MNEMONIC_VPMOVM2B, ZYDIS_MNEMONIC_VPMOVM2D, ZYDIS_MNEMONIC_VPMOVM2Q,
        ZYDIS_MNEMONIC_VPMOVM2W, ZYDIS_MNEMONIC_VPMOVMSKB, ZYDIS_MNEMONIC_VPMOVQ2M, ZYDIS_MNEMONIC_VPMOVQB,
        ZYDIS_MNEMONIC_VPMOVQD, ZYDIS_MNEMONIC_VPMOVQW, ZYDIS_MNEMONIC_VPMOVSDB, ZYDIS_MNEMONIC_VPMOVSDW,
        ZYDIS_MNEMONIC_VPMOVSQB, ZYDIS_MNEMONIC_VPMOVSQD, ZYDIS_MNEMONIC_VPMOVSQW, ZYDIS_MNEMONIC_VPMOVSWB,
        ZYDIS_MNEMONIC_VPMOVSXBD, ZYDIS_MNEMONIC_VPMOVSXBQ, ZYDIS_MNEMONIC_VPMOVSXBW, ZYDIS_MNEMONIC_VPMOVSXDQ,
        ZYDIS_MNEMONIC_VPMOVSXWD, ZYDIS_MNEMONIC_VPMOVSXWQ, ZYDIS_MNEMONIC_VPMOVUSDB, ZYDIS_MNEMONIC_VPMOVUSDW,
        ZYDIS_MNEMONIC_VPMOVUSQB, ZYDIS_MNEMONIC_VPMOVUSQD, ZYDIS_MNEMONIC_VPMOVUSQW, ZYDIS_MNEMONIC_VPMOVUSWB,
        ZYDIS_MNEMONIC_VPMOVW2M, ZYDIS_MNEMONIC_VPMOVWB, ZYDIS_MNEMONIC_VPMOVZXBD, ZYDIS_MNEMONIC_VPMOVZXBQ,
        ZYDIS_MNEMONIC_VPMOVZXBW, ZYDIS_MNEMONIC_VPMOVZXDQ, ZYDIS_MNEMONIC_VPMOVZXWD, ZYDIS_MNEMONIC_VPMOVZXWQ
    }, MovesLanes);
}

// Lanes spread out, packed together, shifted by whole bytes or gathered from memory.
void mark_spreads_and_gathers(SemanticsTable &t)
{
    // Whole-byte shifts belong here because they move lanes: PSRLDQ by 8 brings an XMM register's
    // upper double down to the lower lane, ready to be added.
    t.mark({
        // expands
        ZYDIS_MNEMONIC_VEXPANDPD, ZYDIS_MNEMONIC_VEXPANDPS, ZYDIS_MNEMONIC_VPEXPANDB, ZYDIS_MNEMONIC_VPEXPANDD,
        ZYDIS_MNEMONIC_VPEXPANDQ, ZYDIS_MNEMONIC_VPEXPANDW,
        // compresses
        ZYDIS_MNEMONIC_VCOMPRESSPD, ZYDIS_MNEMONIC_VCOMPRESSPS, ZYDIS_MNEMONIC_VPCOMPRESSB,
        ZYDIS_MNEMONIC_VPCOMPRESSD, ZYDIS_MNEMONIC_VPCOMPRESSQ, ZYDIS_MNEMONIC_VPCOMPRESSW,
        // shifts of whole bytes
        ZYDIS_MNEMONIC_PSLLDQ, ZYDIS_MNEMONIC_VPSLLDQ, ZYDIS_MNEMONIC_PSRLDQ, ZYDIS_MNEMONIC_VPSRLDQ,
        // gathers
        ZYDIS_MNEMONIC_VGATHERDPD, ZYDIS_MNEMONIC_VGATHERDPS, ZYDIS_MNEMONIC_VGATHERPF0DPD,
        ZYDIS_MNEMONIC_VGATHERPF0DPS, ZYDIS_MNEMONIC_VGATHERPF0HINTDPD, ZYDIS_MNEMONIC_VGATHERPF0HINTDPS,
        ZYDIS_MNEMONIC_VGATHERPF0QPD, ZYDIS_MNEMONIC_VGATHERPF0QPS, ZYDIS_MNEMONIC_VGATHERPF1DPD,
        ZYDIS_MNEMONIC_VGATHERPF1DPS, ZYDIS_MNEMONIC_VGATHERPF1QPD, ZYDIS_MNEMONIC_VGATHERPF1QPS,
        ZYDIS_MNEMONIC_VGATHERQPD, ZYDIS_MNEMONIC_VGATHERQPS, ZYDIS_MNEMONIC_VPGATHERDD, ZYDIS_MNEMONIC_VPGATHERDQ,
        ZYDIS_MNEMONIC_VPGATHERQD, ZYDIS_MNEMONIC_VPGATHERQQ
    }, MovesLanes);
}

} // namespace

void add_generic_traits(SemanticsTable &t)
{
    // CPUID gets the mark but no counter values: execute_generic reports it in the timed region,
    // then makes its results unknown like any other instruction's.
    t.mark({ZYDIS_MNEMONIC_RDTSC, ZYDIS_MNEMONIC_RDTSCP, ZYDIS_MNEMONIC_RDPMC, ZYDIS_MNEMONIC_CPUID}, SystemOrTiming);
    // Whatever moves lanes or bits about, by what it does.
    mark_shuffles(t);
    mark_inserts_and_extracts(t);
    mark_moves(t);
    mark_spreads_and_gathers(t);
}

} // namespace sumcheck
