// The instruction semantics as one table, indexed by mnemonic and built
// once: for each mnemonic the machine has rules for, the handler that runs
// it, the role its mnemonic alone gives it in a loop, and what the generic
// rules need to know of it. Each family's file lists its own mnemonics
// beside its handlers; a mnemonic with no handler takes the generic rules,
// which make of its results values the sum must never depend on.
#pragma once

#include "machine.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace sumcheck {

class Machine;

// Why an instruction may run once per element.
// Target: a code address made or chosen for a jump through a register, as
// clang makes a computed goto's branch.
enum class Role : uint8_t { None, Padding, Branch, Compare, Walk, Load, Doubling, LaneMove, ChainStep, SumCopy, Target, Unjustified };
const char *role_name(Role r);

// The machine as the semantics see it: the registers, the stack and the
// flags of the path being run, the instruction's role, the loop recorder's
// notes, where the problems go, and the few things the semantics ask of
// the run. Nothing else of the machine is in reach from a handler. It holds
// the machine by reference and is made once per instruction; the registers
// and the flags are read and written in place.
class Core {
public:
    explicit Core(Machine &m);

    // The registers: the general ones by number (0 is %rax, 4 %rsp, 15
    // %r15) or by name, the lanes of the vector ones (zmm0-31, lanes of 64
    // bits), and where the next instruction is.
    const Int &gpr(unsigned k) const { return s_.gpr[k]; }
    void set_gpr(unsigned k, const Int &v) { s_.gpr[k] = v; }
    const Lane &lane(unsigned reg, unsigned k) const { return s_.vec[reg][k]; }
    void set_lane(unsigned reg, unsigned k, const Lane &l) { s_.vec[reg][k] = l; }
    void set_pc(uint64_t pc) { s_.pc = pc; }
    Int reg(ZydisRegister r) const;
    void set_reg(ZydisRegister r, Int v);
    // What the last flag-setting instruction computed.
    const Flags &flags() const { return s_.flags; }
    void set_flags(const Flags &f) { s_.flags = f; }

    // Operands, memory and the stack; what a call clobbers.
    Int address(const Insn &i, const Operand &op);
    Int read_int(const Insn &i, const Operand &op);
    bool write_int(const Insn &i, const Operand &op, Int v);
    std::vector<Lane> read_lanes(const Insn &i, const Operand &op);
    bool write_lanes(const Insn &i, const Operand &op, const std::vector<Lane> &lanes, bool zero_upper);
    void store(Int addr, unsigned bytes, const std::vector<Slot> &values);
    Int pop();
    void push(Int v);
    void clobber_for_call();
    // What static data holds is forgotten, at a store the machine cannot
    // place or a call that may write anywhere; `fill_kept`: by a call or
    // instruction already rejected as work beside the program or a seed,
    // which leaves the fill nothing to add, or by a string store that stays
    // on the stack.
    void forget_data(bool fill_kept = false);

    // Why the instruction being run may run once per element; work it does
    // beside the sum, as the kind of problem that work is.
    void set_role(Role r);
    void set_unjustified(Problem kind);

    // The loop recorder: inputs of non-affine integer operations, branches
    // taken or not, inputs of an `or` that adds, which must keep their low
    // bits clear; and whether the loop an instruction is in gives unknown
    // values from now on for its integer work beside its strides.
    void note_fixed(Int v);
    void note_branch(ZydisMnemonic m, bool taken);
    void note_aligned(Int v, uint64_t modulus);
    bool widened_at(uint64_t addr) const;
    // The instruction just run jumped back: a loop's head may be next.
    void set_backward(bool b);

    // Where the run is: the start code, the constructors, before the first
    // reading, between the readings, after the end reading; on this path
    // after main's return, running what exit runs.
    bool in_start_code() const;
    bool in_constructors() const;
    bool in_timed_region() const;
    bool past_end_reading() const;
    bool exiting() const { return s_.exiting; }
    // The path ends here; whether it has, or the run failed.
    void stop();
    bool has_stopped() const;
    bool failed() const;
    const Program &program() const;

    // The problems found, and what the machine could not follow.
    void problem(Problem p, const std::string &why);
    // A call of an import it does not know: not followed, after the end
    // reading too, where nothing else it cannot follow matters.
    void not_followed_call(const std::string &why);
    bool fail(const std::string &why); // NotUnderstood, and the run stops

    // The sum and the array: an addition that took S_k and 2*x[k] to
    // S_{k+1}; the array the pass sums, once the first reading has placed
    // it.
    void chain_step();
    bool array_known() const;
    int64_t array_base() const;
    // The first reading: the timed region starts, from the array the fill
    // stored and the draws made ("how": what the reading was reached by,
    // for the message where there is no array).
    void first_reading(const std::string &how);
    // rand() called before the first reading, constructors included.
    void count_draw();
    int64_t draws() const;
    // An import called by name, for the verdict's list.
    void called(const std::string &name);

    // The C runtime around main: the start code's call of
    // __libc_start_main; functions registered to run at exit; a return to
    // the C runtime from a function it called (true where that is what
    // happened); main's return, after which exit runs what is registered
    // (false where nothing is left to run).
    void libc_start_main();
    void register_at_exit(const std::string &name);
    bool back_to_runtime(const Int &back);
    bool begin_exit();

    // After the end reading: a branch the flags do not decide, followed on
    // the path it falls through to, the taken one kept to run later (false
    // once the machine's work is spent); the report's calls; what prints
    // other than the report; a path that came to main's return, or to exit
    // with that status.
    bool may_follow_both() const;
    bool follow_both(const Insn &jcc);
    void stream_call(const std::string &name);
    void report_call(const std::string &name);
    void report_problem(const std::string &why);
    void path_end();
    void path_end(const Int &status);

private:
    Machine &m_;
    State &s_;
};

// Runs one instruction on the machine: false when the machine cannot follow it.
using Handler = bool (*)(Core &m, const Insn &i);

// What a mnemonic is, whatever its operands.
enum Trait : uint8_t {
    // A multiply and an add rounded once.
    FusedMultiplyAdd = 1 << 0,
    // Asks the processor or the system for something (a counter, an
    // identification), beside the categories that always do.
    SystemOrTiming = 1 << 1,
    // Moves lanes or bits about and computes nothing: a shuffle, a blend, a
    // broadcast, an insert or extract, a move of any form.
    MovesLanes = 1 << 2,
    // Its rules are for lanes written whole from operands it names: a form
    // under a write mask, or one that names no operand, takes the generic
    // rules.
    WholeLanes = 1 << 3,
};

struct Semantics {
    Handler handler = nullptr; // none: the generic rules
    Role role = Role::None;    // set before the handler runs, which may change it
    uint8_t traits = 0;
    bool has(Trait t) const { return (traits & t) != 0; }
};

class SemanticsTable {
public:
    const Semantics &operator[](ZydisMnemonic m) const
    {
        return static_cast<size_t>(m) < entries_.size() ? entries_[m] : entries_[ZYDIS_MNEMONIC_INVALID];
    }
    // Gives each of `mnemonics` its handler, role and traits. A mnemonic
    // given a handler twice keeps the first, and is listed in conflicts().
    void add(std::initializer_list<ZydisMnemonic> mnemonics, Handler handler, Role role = Role::None,
             uint8_t traits = 0);
    // Adds traits to mnemonics, with a handler or without.
    void mark(std::initializer_list<ZydisMnemonic> mnemonics, uint8_t traits);
    const std::vector<ZydisMnemonic> &conflicts() const { return conflicts_; }

private:
    std::array<Semantics, ZYDIS_MNEMONIC_MAX_VALUE + 1> entries_{};
    std::vector<ZydisMnemonic> conflicts_;
};

// The table, built on first use.
const SemanticsTable &semantics();

// Each family's mnemonics and handlers, and the generic rules' traits.
void add_control_semantics(SemanticsTable &t);
void add_integer_semantics(SemanticsTable &t);
void add_vector_semantics(SemanticsTable &t);
void add_generic_traits(SemanticsTable &t);

// Whether a value is an address in the code the program's segments map.
inline bool code_address(const Core &m, const Int &v)
{
    size_t available;
    return v.is_number() && m.program().elf().code(static_cast<uint64_t>(v.v), &available) != nullptr;
}

// What a system call (by its number: 9 mmap, 10 mprotect, 11 munmap, 12
// brk; `args` its first four arguments) does to memory. The program's code
// must stay what the file holds for what the machine ran to be what runs:
// away from it are brk, an mmap where the kernel picks the place, and a
// fixed mmap, an mprotect or a munmap of no bytes or of a range the
// machine knows that no executable segment's pages share.
enum class Mapping : uint8_t { NotMemory, AwayFromCode, MayTouchCode };
Mapping memory_mapping(const Core &m, const Int &number, const Int (&args)[4]);

// The divisor d for which the signed high half of D*multiplier (the
// multiplier taken as unsigned), shifted right by p, is D divided by d
// toward zero, less one where D is negative, for every signed 64-bit D;
// 0 where there is none.
int64_t signed_reciprocal(uint64_t multiplier, unsigned p);

// The 32-bit view of the values whose low half alone the machine follows:
// the milliseconds' signed forms (as w = 32 says), a register a test
// showed zero in its low half (0), and the counters' values (still theirs);
// false for any other value.
bool low_half(const Int &v, Int *low);

// Runs one instruction by its mnemonic's entry in the table: false when the
// machine cannot follow it.
bool execute(Machine &m, const Insn &i);
// A call of an import by name, judged where the machine is.
void run_import(Machine &m, const std::string &name);
// The rules for an instruction without rules of its own, and for a form of
// one that its rules leave out.
bool execute_generic(Core &m, const Insn &i);
// A conditional branch's outcome from the flags; false in *known when they do not tell.
bool condition(ZydisMnemonic m, const Flags &f, bool *known);
// The kind of work an instruction does on the data, by the elements it works on.
Problem kind_of(const Insn &i);

} // namespace sumcheck
