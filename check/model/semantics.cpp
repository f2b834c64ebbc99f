// The table of instruction semantics, and the step that looks an
// instruction up in it.
#include "semantics.h"

namespace sumcheck {

void SemanticsTable::add(std::initializer_list<ZydisMnemonic> mnemonics, Handler handler, Role role, uint8_t traits)
{
    for (ZydisMnemonic m : mnemonics) {
        Semantics &s = entries_[m];
        if (s.handler) {
            conflicts_.push_back(m);
            continue;
        }
        s.handler = handler;
        s.role = role;
        s.traits |= traits;
    }
}

void SemanticsTable::mark(std::initializer_list<ZydisMnemonic> mnemonics, uint8_t traits)
{
    for (ZydisMnemonic m : mnemonics)
        entries_[m].traits |= traits;
}

const SemanticsTable &semantics()
{
    static const SemanticsTable table = [] {
        SemanticsTable t;
        add_control_semantics(t);
        add_integer_semantics(t);
        add_vector_semantics(t);
        add_generic_traits(t);
        return t;
    }();
    return table;
}

bool execute(Machine &machine, const Insn &i)
{
    Core m(machine);
    const Semantics &s = semantics()[i.mnemonic];
    const bool masked = i.mask != ZYDIS_REGISTER_NONE && i.mask != ZYDIS_REGISTER_K0;
    if (!s.handler || (s.has(WholeLanes) && (masked || i.visible_count() == 0)))
        return execute_generic(m, i);
    // What the mnemonic alone leaves unjustified per element is work beside
    // the sum, whatever it reads.
    if (s.role == Role::Unjustified)
        m.set_unjustified(Problem::OtherWorkInTimedRegion);
    else if (s.role != Role::None)
        m.set_role(s.role);
    return s.handler(m, i);
}

} // namespace sumcheck
