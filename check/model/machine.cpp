#include "machine_state.h"

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sumcheck {

namespace {

// The machine's work, in units of about one instruction's run: far more
// than any build of the program needs (a few hundred; 2,000,000 for a loop
// the machine cannot run in one step that the tests keep), and little
// enough that any input ends in well under a second.
const uint64_t work_limit = 2200000;

// The stack slots the machine keeps: the program uses a few dozen, and a
// loop that pushes without end would otherwise fill memory before the
// work limit is reached.
const size_t stack_slot_limit = 1 << 16;

bool is_gpr(ZydisRegister r)
{
    auto c = ZydisRegisterGetClass(r);
    return c == ZYDIS_REGCLASS_GPR64 || c == ZYDIS_REGCLASS_GPR32 || c == ZYDIS_REGCLASS_GPR16 ||
           c == ZYDIS_REGCLASS_GPR8;
}

bool is_high_byte(ZydisRegister r)
{
    return r == ZYDIS_REGISTER_AH || r == ZYDIS_REGISTER_BH || r == ZYDIS_REGISTER_CH || r == ZYDIS_REGISTER_DH;
}

uint64_t mask_of(unsigned bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }

int gpr_index(ZydisRegister r) { return ZydisRegisterGetId(full_register(r)) & 15; }

const int caller_saved[] = {0, 1, 2, 6, 7, 8, 9, 10, 11};

} // namespace

const char *role_name(Role r)
{
    static const char *const names[] = {"none", "padding", "branch", "compare", "walk", "element load",
                                        "doubling", "lane move", "chain add", "copy of the sum", "jump target",
                                        "unjustified"};
    return names[static_cast<int>(r)];
}

void Machine::problem(Problem p, const std::string &why)
{
    // What it cannot follow ends the run: what follows from a value it does
    // not know is not known either, and a fault is only one it established.
    if (p == Problem::NotUnderstood)
        fail(why);
    if (!after || p == Problem::KernelOutsideTimedRegion || p == Problem::WorkBesideTheProgram)
        out.problems.emplace(p, why);
}

void Machine::not_followed_call(const std::string &why)
{
    if (startup || entry) {
        fail(why);
    } else if (after) {
        if (after_failure_.empty())
            after_failure_ = why;
        fail(why);
    } else if (!timed) {
        // Before the first reading the run goes on, so that a main that
        // never reads the clock is still told apart; the first reading
        // then cannot be followed.
        if (before_failure_.empty())
            before_failure_ = why;
    } else {
        problem(Problem::NotUnderstood, why);
    }
}

// A load from static data whose bytes are not the file's: its value is
// unknown, and once per element it is a second stream beside the array.
void Machine::static_load()
{
    if (timed && current)
        static_loads_.insert(current->addr);
}

bool Machine::fail(const std::string &why)
{
    if (failure_.empty()) {
        failure_ = why;
        if (current && why.find(current->text()) == std::string::npos) {
            char at[32];
            std::snprintf(at, sizeof at, " (at %#llx: ", static_cast<unsigned long long>(current->addr));
            failure_ += at + current->text() + ")";
        }
    }
    return false;
}

bool Machine::spend(uint64_t units)
{
    work += units;
    // What runs before main may take a third of it, so that a constructor
    // the machine cannot follow leaves main what it needs.
    if (startup && work > work_limit / 3)
        return fail("more work than " + std::to_string(work_limit / 3) + " instructions' worth before main");
    if (work <= work_limit)
        return true;
    return fail("more work than " + std::to_string(work_limit) +
                " instructions' worth to run: a loop the machine cannot run in one step");
}

// A copy of the state costs about as much as a step for its registers, and
// grows with the stack slots it holds.
uint64_t Machine::state_cost() const { return 1 + s.stack.size() / 2; }

int64_t Machine::element_of(int64_t addr) const
{
    if (!have_array || addr < array || addr >= array + elements * 8 || (addr - array) % 8)
        return -1;
    return (addr - array) / 8;
}

Int Machine::reg(ZydisRegister r) const
{
    if (r == ZYDIS_REGISTER_NONE)
        return Int::number(0);
    if (!is_gpr(r) || is_high_byte(r))
        return Int::unknown();
    Int v = s.gpr[gpr_index(r)];
    unsigned bits = ZydisRegisterGetWidth(ZYDIS_MACHINE_MODE_LONG_64, r);
    if (bits < 64)
        note_narrow(v, bits);
    if (v.base == Int::Base::DrawLow)
        return bits == 32 ? Int::of(Int::Base::Draw, v.v) : Int::unknown();
    // The milliseconds converted to int: the quotient's low 32 bits.
    if ((v.base == Int::Base::Ticks || v.base == Int::Base::TicksLow) && (bits == 32 || bits == 64))
        return bits == 32 ? Int::of(Int::Base::TicksLow, v.v) : v;
    // The end reading's low half (w 32), which a 32-bit difference needs.
    if (v.base == Int::Base::End && (bits == 32 || bits == 64)) {
        Int low = v;
        low.w = bits == 32 ? 32 : v.w;
        return low;
    }
    Int low;
    if (bits == 32 && low_half(v, &low))
        return low;
    if (bits == 64 || (bits == 32 && v.base == Int::Base::Draw))
        return v.base == Int::Base::Draw ? Int::of(Int::Base::Draw, v.v) : v;
    return v.is_number() ? Int::number(static_cast<int64_t>(static_cast<uint64_t>(v.v) & mask_of(bits)))
                         : Int::unknown();
}

void Machine::set_reg(ZydisRegister r, Int v)
{
    if (!is_gpr(r))
        return;
    Int &slot = s.gpr[gpr_index(r)];
    unsigned bits = ZydisRegisterGetWidth(ZYDIS_MACHINE_MODE_LONG_64, r);
    if (bits == 64) {
        slot = v;
    } else if (bits == 32 && (v.base == Int::Base::Draw || v.base == Int::Base::DrawLow)) {
        slot = Int::of(Int::Base::Draw, v.v); // a 32-bit write zero-extends a draw, which is never negative
    } else if (bits == 32 && (v.base == Int::Base::Ticks || v.base == Int::Base::TicksLow)) {
        slot = Int::of(Int::Base::TicksLow, v.v);
    } else if (bits == 32 && v.base == Int::Base::End) {
        slot = v;
        slot.w = 32;
    } else if (bits == 32 && low_half(v, &slot)) {
        // a value whose low half the machine follows, set by the call
    } else if (bits == 32) {
        slot = v.is_number() ? Int::number(static_cast<int64_t>(static_cast<uint64_t>(v.v) & mask_of(32)))
                             : Int::unknown();
    } else if (slot.is_number() && v.is_number() && !is_high_byte(r)) {
        uint64_t m = mask_of(bits);
        slot = Int::number(static_cast<int64_t>((static_cast<uint64_t>(slot.v) & ~m) | (static_cast<uint64_t>(v.v) & m)));
    } else {
        slot = Int::unknown();
    }
    if (bits < 64 && slot.is_number())
        note_narrow(Int::number(static_cast<int64_t>(static_cast<uint64_t>(slot.v) & mask_of(bits))), bits);
}

Int Machine::address(const Insn &i, const Operand &op)
{
    uint64_t rip;
    if (rip_address(i, op, &rip))
        return Int::number(static_cast<int64_t>(rip));
    if (op.mem.segment == ZYDIS_REGISTER_FS || op.mem.segment == ZYDIS_REGISTER_GS)
        return Int::unknown();
    Int base = reg(op.mem.base), index = reg(op.mem.index);
    if (!base.known() || !index.known() || !index.is_number() || (base.base == Int::Base::Import && base.w != 0))
        return Int::unknown();
    int64_t scale = op.mem.index == ZYDIS_REGISTER_NONE ? 0 : op.mem.scale;
    return Int::of(base.base, static_cast<int64_t>(static_cast<uint64_t>(base.v) + static_cast<uint64_t>(index.v * scale) +
                                            static_cast<uint64_t>(op.mem.disp)));
}

void Machine::wrote(uint64_t addr, uint64_t bytes)
{
    if (written.size() >= 4096) { // more than any build of the program makes
        forget_data();
        return;
    }
    written.push_back({addr, addr + bytes < addr ? ~0ull : addr + bytes});
}

// The file's bytes at a link-time address in a writable segment that no
// code has written since the program started, with the loader's relative
// relocations applied; false where they are not known.
bool Machine::initial(int64_t addr, unsigned bytes, uint64_t *value) const
{
    const uint64_t a = static_cast<uint64_t>(addr);
    if (!data_known || bytes == 0 || bytes > 8 || a + bytes < a)
        return false;
    for (const auto &w : written)
        if (a < w.second && w.first < a + bytes)
            return false;
    const Elf &elf = p_.elf();
    const Segment *holder = elf.sole_segment(a, bytes);
    if (!holder || !(holder->flags & PF_W) || a - holder->vaddr > holder->memsz || bytes > holder->memsz - (a - holder->vaddr))
        return false;
    // What the loader writes there: a relative relocation's value, whole;
    // any other relocation's, or an import's slot, is not the file's.
    for (uint64_t k = (a & ~7ull) - (a >= 8 ? 8 : 0); k < a + bytes; k += 1) {
        if (k + 8 <= a)
            continue;
        if (elf.relocated.count(k) || elf.imports.count(k))
            return false;
        auto r = elf.relative.find(k);
        if (r != elf.relative.end()) {
            if (k != a || bytes != 8)
                return false;
            *value = r->second;
            return true;
        }
    }
    uint64_t v = 0;
    const uint64_t off = a - holder->vaddr;
    for (unsigned k = 0; k < bytes; ++k) {
        uint8_t byte = 0;
        if (off + k < holder->filesz) {
            const uint8_t *b = elf.data(a + k, 1);
            if (!b)
                return false;
            byte = *b;
        }
        v |= static_cast<uint64_t>(byte) << (8 * k);
    }
    *value = v;
    return true;
}

Int Machine::load_int(Int addr, unsigned bytes)
{
    note_memory(addr, false);
    if (after) {
        const Int stream = stream_load(addr, bytes);
        if (stream.known())
            return stream;
    }
    if (addr.base == Int::Base::Stack) {
        auto it = s.stack.find(addr.v);
        if (it == s.stack.end())
            return Int::unknown();
        if (!it->second.is_int)
            return bytes == 8 ? Int::bits(it->second.l) : Int::unknown();
        Int v = it->second.i;
        if (bytes == 8)
            return v.base == Int::Base::DrawLow ? Int::unknown() : v;
        if (bytes == 4 && (v.base == Int::Base::Draw || v.base == Int::Base::DrawLow))
            return Int::of(Int::Base::Draw, v.v);
        note_narrow(v, bytes * 8);
        return v.is_number() ? Int::number(static_cast<int64_t>(static_cast<uint64_t>(v.v) & mask_of(bytes * 8)))
                             : Int::unknown();
    }
    if (addr.is_number()) {
        if (bytes == 8 && p_.elf().imports.count(static_cast<uint64_t>(addr.v))) {
            // A slot code has written holds what it wrote, not the import.
            for (const auto &w : written)
                if (static_cast<uint64_t>(addr.v) < w.second && w.first < static_cast<uint64_t>(addr.v) + 8)
                    return Int::unknown();
            // The C runtime's weak hooks that no C library defines (the
            // profiler's start and the transactional memory's tables) are
            // 0 unless something of the build defines them.
            if (p_.elf().weak_imports.count(static_cast<uint64_t>(addr.v))) {
                const std::string &name = p_.elf().imports.at(static_cast<uint64_t>(addr.v));
                if (name == "__gmon_start__" || name == "_ITM_registerTMCloneTable" || name == "_ITM_deregisterTMCloneTable")
                    return Int::number(0);
            }
            return Int::of(Int::Base::Import, addr.v);
        }
        if (const uint8_t *b = p_.elf().read_only(static_cast<uint64_t>(addr.v), bytes)) {
            uint64_t v = 0;
            std::memcpy(&v, b, bytes);
            return Int::number(static_cast<int64_t>(v));
        }
        if (timed && element_of(addr.v & ~7ll) >= 0) {
            problem(Problem::IntegerWork, "elements loaded into general registers");
            return Int::unknown();
        }
        static_load();
        uint64_t v;
        if (initial(addr.v, bytes, &v))
            return Int::number(static_cast<int64_t>(v));
        return Int::unknown();
    }
    if (timed)
        fail("a load from an address the machine does not know");
    return Int::unknown();
}

Lane Machine::load_lane(Int addr)
{
    note_memory(addr, false);
    if (addr.base == Int::Base::Stack) {
        auto it = s.stack.find(addr.v);
        if (it == s.stack.end())
            return Lane::unknown();
        if (!it->second.is_int)
            return it->second.l;
        if (it->second.i.base == Int::Base::Bits)
            return it->second.i.lane;
        return it->second.i.is_number() ? Lane::constant(static_cast<uint64_t>(it->second.i.v)) : Lane::unknown();
    }
    if (addr.is_number()) {
        int64_t j = element_of(addr.v);
        if (j >= 0) {
            if (timed)
                ++out.elements_loaded;
            return Lane::of(Lane::Kind::Elem, j);
        }
        if (const uint8_t *b = p_.elf().read_only(static_cast<uint64_t>(addr.v), 8)) {
            uint64_t v;
            std::memcpy(&v, b, 8);
            return Lane::constant(v);
        }
        static_load();
        uint64_t v;
        if (initial(addr.v, 8, &v))
            return Lane::constant(v);
        return Lane::unknown();
    }
    if (timed)
        fail("a load from an address the machine does not know");
    return Lane::unknown();
}

void Machine::store(Int addr, unsigned bytes, const std::vector<Slot> &values)
{
    // The array is what the program fills with doubles: stores of integers
    // (a coverage counter, say) are not its elements.
    bool doubles = !values.empty() && addr.is_number() && !timed;
    for (const Slot &v : values)
        doubles &= !v.is_int || v.i.base == Int::Base::Bits;
    note_memory(addr, true, doubles);
    if (addr.base == Int::Base::Stack) {
        if (bytes % 8 || addr.v % 8) {
            s.stack[addr.v & ~7ll] = Slot{};
            s.stack[(addr.v + bytes - 1) & ~7ll] = Slot{};
            return;
        }
        for (unsigned k = 0; k < bytes / 8; ++k)
            s.stack[addr.v + 8 * k] = k < values.size() ? values[k] : Slot{};
        return;
    }
    if (timed && addr.is_number())
        wrote(static_cast<uint64_t>(addr.v), bytes ? bytes : 8);
    if (timed) {
        // A store through a pointer it lost may be to the stack, where the
        // sum may be kept: that is not known to be a fault.
        if (addr.is_number())
            problem(Problem::StoreInTimedRegion, "a store to static memory");
        else
            fail("a store through a pointer the machine does not know");
        return;
    }
    if (!addr.is_number()) {
        s.stack.clear(); // it may have been anywhere
        forget_data();
        return;
    }
    wrote(static_cast<uint64_t>(addr.v), bytes ? bytes : 8);
    if (following_fill())
        fill_store(addr.v, bytes ? bytes : 8, values);
    if (doubles && bytes % 8 == 0) {
        for (unsigned k = 0; k < bytes / 8; ++k) {
            int64_t a = addr.v + 8 * k;
            fill_lo = fill_count ? std::min(fill_lo, a) : a;
            fill_hi = fill_count ? std::max(fill_hi, a) : a;
            ++fill_count;
        }
    }
}

void Machine::push(Int v)
{
    Int &sp = s.gpr[4];
    if (sp.base != Int::Base::Stack) {
        fail("the stack pointer is lost");
        return;
    }
    sp.v -= 8;
    Slot slot;
    slot.is_int = true;
    slot.i = v;
    store(sp, 8, {slot});
}

Int Machine::pop()
{
    Int &sp = s.gpr[4];
    if (sp.base != Int::Base::Stack) {
        fail("the stack pointer is lost");
        return Int::unknown();
    }
    Int v = load_int(sp, 8);
    sp.v += 8;
    return v;
}

void Machine::clobber_for_call()
{
    for (int r : caller_saved)
        s.gpr[r] = Int::unknown();
    for (auto &v : s.vec)
        v.fill(Lane::unknown());
    s.flags = Flags{};
    const Int sp = s.gpr[4];
    for (auto it = s.stack.begin(); it != s.stack.end();)
        it = it->first < sp.v - 8 ? s.stack.erase(it) : std::next(it);
}

Int Machine::read_int(const Insn &i, const Operand &op)
{
    switch (op.kind) {
    case Operand::Kind::Register:
        return reg(op.reg);
    case Operand::Kind::Immediate:
        return Int::number(static_cast<int64_t>(op.imm));
    case Operand::Kind::Memory: {
        if (op.mem.segment == ZYDIS_REGISTER_FS && op.mem.base == ZYDIS_REGISTER_NONE &&
            op.mem.index == ZYDIS_REGISTER_NONE && op.width == 64)
            return Int::of(Int::Base::Thread, op.mem.disp);
        if (op.mem.segment == ZYDIS_REGISTER_FS || op.mem.segment == ZYDIS_REGISTER_GS)
            return Int::unknown();
        return load_int(address(i, op), op.width / 8);
    }
    default:
        return Int::unknown();
    }
}

bool Machine::write_int(const Insn &i, const Operand &op, Int v)
{
    if (op.kind == Operand::Kind::Register) {
        if (full_register(op.reg) == ZYDIS_REGISTER_RSP && v.base != Int::Base::Stack)
            return fail("the stack pointer set to a value the machine does not know: " + i.text());
        set_reg(op.reg, v);
        return true;
    }
    if (op.kind == Operand::Kind::Memory) {
        Slot slot;
        slot.is_int = true;
        slot.i = v;
        store(address(i, op), op.width / 8, {slot});
        return true;
    }
    return fail("an integer written where the machine cannot: " + i.text());
}

std::vector<Lane> Machine::read_lanes(const Insn &i, const Operand &op)
{
    unsigned n = lanes_of(op);
    std::vector<Lane> lanes(n);
    if (op.kind == Operand::Kind::Register) {
        auto c = ZydisRegisterGetClass(op.reg);
        if (c != ZYDIS_REGCLASS_XMM && c != ZYDIS_REGCLASS_YMM && c != ZYDIS_REGCLASS_ZMM)
            return lanes;
        const auto &v = s.vec[ZydisRegisterGetId(op.reg) & 31];
        std::copy(v.begin(), v.begin() + std::min(n, 8u), lanes.begin());
        return lanes;
    }
    if (op.kind == Operand::Kind::Memory && op.width >= 64) {
        Int a = address(i, op);
        for (unsigned k = 0; k < n; ++k)
            lanes[k] = load_lane(a.known() ? Int::of(a.base, a.v + 8 * k) : a);
    }
    return lanes;
}

bool Machine::write_lanes(const Insn &i, const Operand &op, const std::vector<Lane> &lanes, bool zero_upper)
{
    if (op.kind == Operand::Kind::Register) {
        auto c = ZydisRegisterGetClass(op.reg);
        if (c != ZYDIS_REGCLASS_XMM && c != ZYDIS_REGCLASS_YMM && c != ZYDIS_REGCLASS_ZMM)
            return fail("lanes written to a register that has none: " + i.text());
        auto &v = s.vec[ZydisRegisterGetId(op.reg) & 31];
        for (size_t k = 0; k < 8; ++k) {
            if (k < lanes.size())
                v[k] = lanes[k];
            else if (zero_upper && k >= lanes_of(op))
                v[k] = Lane::constant(0);
        }
        return true;
    }
    if (op.kind == Operand::Kind::Memory) {
        std::vector<Slot> slots;
        for (const Lane &l : lanes) {
            Slot slot;
            slot.l = l;
            slots.push_back(slot);
        }
        store(address(i, op), op.width / 8, slots);
        return true;
    }
    return fail("lanes written where the machine cannot: " + i.text());
}

bool Machine::step()
{
    ++out.steps;
    if (!spend(1))
        return false;
    if (s.stack.size() > stack_slot_limit)
        return fail("more than " + std::to_string(stack_slot_limit) + " stack slots written: a stack that grows without end");
    auto r = p_.at(s.pc);
    if (!r.ok())
        return fail(r.error);
    const Insn &i = *r.value;
    current = &i;
    const uint64_t pc = s.pc;
    const bool was_timed = timed;
    s.pc = i.next();
    role = Role::None;
    backward = false;
    if (recording_)
        cur_.pcs.push_back(pc);
    if (!execute(*this, i) || !failure_.empty())
        return fail(failure_.empty() ? "an instruction the machine cannot run: " + i.text() : failure_);
    if (was_timed && timed)
        account(pc, i);
    if (backward && !stopped)
        arrive(s.pc);
    return !stopped;
}

void Machine::account(uint64_t pc, const Insn &i)
{
    PcStat &st = stats_[pc];
    if (++st.count == 1)
        st.first = out.steps;
    st.last = out.steps;
    if (role == Role::None) {
        role = Role::Unjustified;
        bool gpr_written = false, memory_written = false;
        for (const auto &op : i.operands) {
            gpr_written |= op.writes() && op.kind == Operand::Kind::Register && is_gpr(op.reg);
            memory_written |= op.writes() && op.kind == Operand::Kind::Memory;
        }
        unjustified = memory_written ? Problem::StoreInTimedRegion
                      : gpr_written  ? Problem::IntegerWork
                                     : kind_of(i);
    }
    st.role = role;
    if (role == Role::Unjustified && !st.unjustified) {
        st.unjustified = true;
        st.kind = unjustified;
    }
}

} // namespace sumcheck
