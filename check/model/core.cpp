// The semantics' view of the machine, each call handed to the machine.
#include "machine_state.h"

#include <elf.h>

namespace sumcheck {

// Tells whether a memory system call could change the program's code. On x86-64 Linux the numbers
// 9 to 12 are mmap, mprotect, munmap and brk. Arguments that are not known numbers lead to
// MayTouchCode unless an earlier test already rules the code out.
Mapping memory_mapping(const Core &m, const Int &number, const Int (&args)[4])
{
    if (!number.is_number() || number.v < 9 || number.v > 12)
        return Mapping::NotMemory;
    const Int &addr = args[0], &len = args[1], &flags = args[3];
    const int64_t fixed = 0x10 | 0x100000; // MAP_FIXED, MAP_FIXED_NOREPLACE
    // Without a fixed flag mmap takes the address as a hint and does not replace an existing
    // mapping, so the address need not be known. Unknown flags go on to the range test as if the
    // address were fixed.
    if (number.v == 12 || (number.v == 9 && flags.is_number() && (flags.v & fixed) == 0))
        return Mapping::AwayFromCode;
    if (len.is_number() && len.v == 0)
        return Mapping::AwayFromCode;
    if (!addr.is_number() || !len.is_number() || len.v < 0)
        return Mapping::MayTouchCode;
    // The kernel works in whole pages, so the range is widened to them: address 0x401800 with
    // length 0x1000 gives lo 0x401000 and hi 0x403000, two pages.
    const uint64_t page = 4096, lo = static_cast<uint64_t>(addr.v) & ~(page - 1);
    uint64_t hi;
    // A sum that wraps would give a small hi and make the overlap test miss, so it counts as
    // touching code.
    if (__builtin_add_overflow(static_cast<uint64_t>(addr.v), static_cast<uint64_t>(len.v) + page - 1, &hi))
        return Mapping::MayTouchCode;
    hi &= ~(page - 1);
    for (const Segment &s : m.program().elf().segments) {
        if (s.type != PT_LOAD || !(s.flags & PF_X))
            continue;
        const uint64_t code_lo = s.vaddr & ~(page - 1), code_hi = (s.vaddr + s.memsz + page - 1) & ~(page - 1);
        // Both ranges exclude their upper end, so a mapping that starts exactly where the code's
        // last page ends does not overlap it.
        if (lo < code_hi && code_lo < hi)
            return Mapping::MayTouchCode;
    }
    return Mapping::AwayFromCode;
}

Core::Core(Machine &m) : m_(m), s_(m.s) {}

Int Core::reg(ZydisRegister r) const { return m_.reg(r); }
void Core::set_reg(ZydisRegister r, Int v) { m_.set_reg(r, v); }

Int Core::address(const Insn &i, const Operand &op) { return m_.address(i, op); }
Int Core::read_int(const Insn &i, const Operand &op) { return m_.read_int(i, op); }
bool Core::write_int(const Insn &i, const Operand &op, Int v) { return m_.write_int(i, op, v); }
std::vector<Lane> Core::read_lanes(const Insn &i, const Operand &op) { return m_.read_lanes(i, op); }
bool Core::write_lanes(const Insn &i, const Operand &op, const std::vector<Lane> &lanes, bool zero_upper)
{
    return m_.write_lanes(i, op, lanes, zero_upper);
}
void Core::store(Int addr, unsigned bytes, const std::vector<Slot> &values) { m_.store(addr, bytes, values); }
Int Core::pop() { return m_.pop(); }
void Core::push(Int v) { m_.push(v); }
void Core::clobber_for_call() { m_.clobber_for_call(); }
// Makes static data unknown from here on. Before the first reading it also marks the fill as lost
// unless fill_kept is set, and judge_fill then fails the run.
void Core::forget_data(bool fill_kept) { m_.forget_data(fill_kept); }

void Core::set_role(Role r) { m_.set_role(r); }
void Core::set_unjustified(Problem kind) { m_.set_unjustified(kind); }

void Core::note_fixed(Int v) { m_.note_fixed(v); }
// The machine stores its current flags with the record, so call this before anything changes the
// flags the branch decided on. Like the other notes, it does nothing unless an iteration is being
// recorded.
void Core::note_branch(ZydisMnemonic m, bool taken) { m_.note_branch(m, taken); }
void Core::note_aligned(Int v, uint64_t modulus) { m_.note_aligned(v, modulus); }
bool Core::widened_at(uint64_t addr) const { return m_.widened_at(addr); }
void Core::set_backward(bool b) { m_.set_backward(b); }

bool Core::in_start_code() const { return m_.in_start_code(); }
bool Core::in_constructors() const { return m_.in_constructors(); }
bool Core::in_timed_region() const { return m_.in_timed_region(); }
bool Core::past_end_reading() const { return m_.past_end_reading(); }
void Core::stop() { m_.stop(); }
bool Core::has_stopped() const { return m_.has_stopped(); }
bool Core::failed() const { return m_.failed(); }
const Program &Core::program() const { return m_.program(); }

void Core::problem(Problem p, const std::string &why) { m_.problem(p, why); }
void Core::not_followed_call(const std::string &why) { m_.not_followed_call(why); }
// Stops the run as not understood.
bool Core::fail(const std::string &why) { return m_.fail(why); }

void Core::chain_step() { m_.chain_step(); }
bool Core::array_known() const { return m_.array_known(); }
int64_t Core::array_base() const { return m_.array_base(); }
// The array is placed and judged from the stores and draws seen so far, so those before the
// reading must already have reached the machine.
void Core::first_reading(const std::string &how) { m_.first_reading(how); }
void Core::count_draw() { m_.count_draw(); }
int64_t Core::draws() const { return m_.draws(); }
void Core::called(const std::string &name) { m_.called(name); }

void Core::libc_start_main() { m_.libc_start_main(); }
void Core::register_at_exit(const std::string &name) { m_.register_at_exit(name); }
bool Core::back_to_runtime(const Int &back) { return m_.back_to_runtime(back); }
bool Core::begin_exit() { return m_.begin_exit(); }

bool Core::may_follow_both() const { return m_.may_follow_both(); }
bool Core::follow_both(const Insn &jcc) { return m_.follow_both(jcc); }
void Core::stream_call(const std::string &name) { m_.stream_call(name); }
void Core::report_call(const std::string &name) { m_.report_call(name); }
// The first reason given is kept and later ones are ignored.
void Core::report_problem(const std::string &why) { m_.report_problem(why); }
void Core::path_end() { m_.path_end(); }
void Core::path_end(const Int &status) { m_.path_end(status); }

} // namespace sumcheck
