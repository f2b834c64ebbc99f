// Every instruction without rules of its own: its results are values the sum
// must never depend on, found from the decoder's operands and flags alone,
// so that nothing the machine does not model can pass as the chain.
#include "machine_state.h"

#include <string>

namespace sumcheck {

namespace {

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
    switch (i.mnemonic) {
    case ZYDIS_MNEMONIC_RDTSC: case ZYDIS_MNEMONIC_RDTSCP: case ZYDIS_MNEMONIC_RDPMC: case ZYDIS_MNEMONIC_CPUID:
        return true;
    default:
        return false;
    }
}

bool is_vector(ZydisRegister r)
{
    auto c = ZydisRegisterGetClass(r);
    return c == ZYDIS_REGCLASS_XMM || c == ZYDIS_REGCLASS_YMM || c == ZYDIS_REGCLASS_ZMM;
}

// An instruction that only moves lanes or bits about (a shuffle, a blend, a
// broadcast, a move of a form it has no rules for): moving doubled elements
// down to be added is what a faithful build does, so without rules for it
// the machine cannot tell a fault from the chain.
bool moves_lanes(const Insn &i)
{
    const char *name = ZydisMnemonicGetString(i.mnemonic);
    if (!name)
        return false;
    const std::string n = name;
    for (const char *part : {"shuf", "perm", "unpck", "blend", "align", "insert", "extract", "broadcast", "mov",
                             "expand", "compress", "dup", "pslldq", "psrldq", "gather"})
        if (n.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

Problem kind_of(const Insn &i)
{
    for (const auto &op : i.operands) {
        if (op.element_type == ZYDIS_ELEMENT_TYPE_FLOAT32 || op.element_type == ZYDIS_ELEMENT_TYPE_FLOAT16)
            return Problem::SinglePrecision;
        if (op.element_type == ZYDIS_ELEMENT_TYPE_INT || op.element_type == ZYDIS_ELEMENT_TYPE_UINT)
            if (op.kind != Operand::Kind::Immediate && op.visible && op.kind == Operand::Kind::Register && is_vector(op.reg))
                return Problem::IntegerWork;
    }
    return Problem::OtherWorkInTimedRegion;
}

bool execute_generic(Machine &m, const Insn &i)
{
    // A trap ends the process: nothing after it runs.
    if (i.mnemonic == ZYDIS_MNEMONIC_UD0 || i.mnemonic == ZYDIS_MNEMONIC_UD1 || i.mnemonic == ZYDIS_MNEMONIC_UD2 ||
        i.mnemonic == ZYDIS_MNEMONIC_HLT)
        return m.fail("a trap, where the process ends: " + i.text);
    if (i.mnemonic == ZYDIS_MNEMONIC_SYSCALL || i.mnemonic == ZYDIS_MNEMONIC_SYSENTER || i.mnemonic == ZYDIS_MNEMONIC_INT ||
        i.mnemonic == ZYDIS_MNEMONIC_INT1 || i.mnemonic == ZYDIS_MNEMONIC_INT3 || i.mnemonic == ZYDIS_MNEMONIC_INTO) {
        m.forget_data(i.mnemonic != ZYDIS_MNEMONIC_SYSCALL || !memory_system_call(m.s.gpr[0]));
        if (i.mnemonic != ZYDIS_MNEMONIC_SYSCALL || !memory_system_call(m.s.gpr[0]))
            m.problem(Problem::WorkBesideTheProgram, "the system called directly, past the C library: " + i.text);
    }
    if (m.timed && system_or_timing(i))
        m.problem(Problem::OtherWorkInTimedRegion, "a system or timing instruction: " + i.text);
    // A clock of its own outside the readings (the time stamp counter read
    // for the report): not what the program does, and not followed.
    if (!m.timed && (i.mnemonic == ZYDIS_MNEMONIC_RDTSC || i.mnemonic == ZYDIS_MNEMONIC_RDTSCP ||
                     i.mnemonic == ZYDIS_MNEMONIC_RDPMC))
        m.not_followed_call("a read of the processor's own counters, which the program never makes: " + i.text);
    bool data = false, sum = false;
    for (const auto &op : i.operands) {
        if (!op.reads() || (op.kind == Operand::Kind::Register && !is_vector(op.reg)) ||
            (op.kind == Operand::Kind::Memory && op.mem.address_only) || op.kind == Operand::Kind::Immediate)
            continue;
        for (const Lane &l : m.read_lanes(i, op)) {
            data |= l.kind == Lane::Kind::Elem || l.kind == Lane::Kind::Double || l.kind == Lane::Kind::Bad || l.kind == Lane::Kind::Sum;
            sum |= l.kind == Lane::Kind::Sum;
        }
    }
    const Problem kind = moves_lanes(i) ? Problem::NotUnderstood : kind_of(i);
    if (m.timed && data && kind == Problem::NotUnderstood)
        return m.fail("elements or the sum moved by an instruction the machine has no rules for: " + i.text);
    if (sum)
        m.problem(kind, "the sum goes through " + i.text);
    for (const auto &op : i.operands) {
        if (!op.writes())
            continue;
        if (op.kind == Operand::Kind::Register && full_register(op.reg) == ZYDIS_REGISTER_RSP &&
            i.category != ZYDIS_CATEGORY_PUSH && i.category != ZYDIS_CATEGORY_POP)
            return m.fail("the stack pointer changed by an instruction the machine does not follow: " + i.text);
        if (op.kind == Operand::Kind::Register && full_register(op.reg) == ZYDIS_REGISTER_RSP)
            return m.fail("a push or pop the machine does not follow: " + i.text);
        if (op.kind == Operand::Kind::Register && is_vector(op.reg)) {
            std::vector<Lane> out(lanes_of(op), data ? Lane::bad(kind) : Lane::unknown());
            m.write_lanes(i, op, out, i.encoding != ZYDIS_INSTRUCTION_ENCODING_LEGACY);
        } else if (op.kind == Operand::Kind::Register) {
            m.set_reg(op.reg, Int::unknown());
        } else if (op.kind == Operand::Kind::Memory && !op.mem.address_only) {
            // A string store repeats as often as its count says: where it
            // ends is not its operand's width.
            // One on the stack with a count it knows stays there: not the
            // array the fill stores.
            if (!op.visible)
                m.forget_data(m.address(i, op).base == Int::Base::Stack && m.s.gpr[1].is_number() &&
                              static_cast<uint64_t>(m.s.gpr[1].v) < (1u << 20));
            m.store(m.address(i, op), std::max(1, op.width / 8), {});
        }
    }
    if (i.flags_written)
        m.s.flags = Flags{};
    if (data) {
        m.role = Role::Unjustified;
        m.unjustified = kind;
    }
    return true;
}

bool execute(Machine &m, const Insn &i)
{
    bool handled;
    if (!execute_control(m, i, &handled))
        return false;
    if (!handled && !execute_integer(m, i, &handled))
        return false;
    if (!handled && !execute_vector(m, i, &handled))
        return false;
    return handled || execute_generic(m, i);
}

} // namespace sumcheck
