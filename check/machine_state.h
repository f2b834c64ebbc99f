// The machine's internals, shared by its files: the machine itself, its
// state's accessors, and the records a loop's iterations leave.
#pragma once

#include "machine.h"

#include <unordered_map>
#include <unordered_set>

namespace sumcheck {

// Why an instruction may run once per element.
enum class Role : uint8_t { None, Padding, Branch, Compare, Walk, Load, Doubling, LaneMove, ChainStep, SumCopy, Unjustified };
const char *role_name(Role r);

struct BranchRecord {
    ZydisMnemonic mnemonic;
    Flags flags;
    bool taken;
};

struct MemoryRecord {
    Int addr;
    bool store;
    bool fill = false; // a double stored before the first reading: an element of the array
    int64_t in_order = 0; // samples this store gave the fill's run, in order
    int64_t other = -1;   // else the store beside the run it made, in Fill::others
    Lane first;           // what it stored first
    unsigned bytes = 0;
};

// The fill as the machine follows it, from main's entry to the first
// reading: the run of samples stored in call order to ascending addresses
// (sample k at origin + 8k), and every other store to static memory, so
// that at the reading each element's last store is known.
struct Fill {
    bool started = false;
    int64_t origin = 0, first = 0, next = 0; // the run holds samples first .. next-1
    bool hole = false;                       // the first samples the run stepped over: [hole_lo, hole_hi)
    int64_t hole_lo = 0, hole_hi = 0;
    struct Other {
        uint64_t lo, hi; // [lo, hi) of static memory
        int64_t t;       // samples the run had stored before it
        Lane value;      // what it stored at `at` (a sample's k there; other kinds stand for every byte)
        uint64_t at;
        int64_t slope = 0; // a sample's k per 8 bytes above `at`, when several were stored
        bool integer = false;
    };
    std::vector<Other> others;
    std::string lost;  // why the stores cannot be followed
    std::string fault; // an element proved not its sample, if one is
};

// One iteration of a loop as it ran: its path and what it decided on.
struct Iteration {
    State start;
    std::vector<uint64_t> pcs;
    std::vector<Int> fixed; // inputs of non-affine integer operations
    std::vector<BranchRecord> branches;
    std::vector<MemoryRecord> memory;
    // Inputs of an `or` that adds: each must keep its low bits clear, so its
    // stride must be a multiple of the modulus.
    std::vector<std::pair<Int, uint64_t>> aligned;
    int64_t chain_steps = 0, elements_loaded = 0, fills = 0, rands = 0;
    bool fill_skipped = false; // the fill's run stepped over a sample
};

class Machine {
public:
    explicit Machine(const Program &p) : p_(p) {}
    Result<Run> run();

    // --- used by the instruction semantics ---
    const Program &p_;
    State s;
    Run out;
    bool timed = false, stopped = false;
    bool after = false; // past the end reading: only kernel work there still counts
    std::string failure_;
    Role role = Role::None;
    const Insn *current = nullptr; // the instruction being run, for messages
    Problem unjustified = Problem::OtherWorkInTimedRegion;
    bool backward = false; // the instruction just run jumped back
    // Set once a loop's iterations differ only by integer work that is not a
    // stride: from then on that work gives unknown values, and a branch or
    // address that depends on them cannot be followed.
    std::unordered_set<uint64_t> widened; // the loop's head and its instructions

    // The array: what the program filled before the first reading.
    bool have_array = false;
    int64_t array = 0;
    int64_t fill_lo = 0, fill_hi = 0, fill_count = 0;

    void problem(Problem p, const std::string &why);
    void static_load();
    // A call of an import it does not know: not followed, after the end
    // reading too, where nothing else it cannot follow matters.
    void not_followed_call(const std::string &why);
    std::string after_failure_, before_failure_;
    std::set<std::string> imports_called;
    int64_t rand_calls = 0; // before the first reading, constructors included
    Fill fill;
    // After the end reading each branch on what the machine does not know
    // is followed both ways, a path at a time: the ones still to run.
    std::vector<State> paths_;
    std::string report_fault_; // the first path that prints other than the report
    std::string mean_fault_;   // a mean printed that is not the final sum's, a fault once the sum is the chain's
    int ms_proved_ = 0; // reports whose milliseconds are proved the readings' difference divided by 1000
    int ms_lost_ = 0;   // reports whose milliseconds the machine could not follow
    void report_problem(const std::string &why) { if (report_fault_.empty()) report_fault_ = why; }
    // A call of printf or __printf_chk after the end reading: the report.
    void report_call(const std::string &name);
    // A path after the end reading that came to main's return.
    void path_end();
    bool following_fill() const { return !timed && !after && !startup; }
    // A store to static memory before the first reading, for the fill.
    void fill_store(int64_t addr, unsigned bytes, const std::vector<Slot> &values);
    // Whether the array the pass sums holds exactly the samples, at the
    // first reading: a problem if it is proved not to, a failure if the
    // stores cannot tell.
    void judge_fill();
    // The skipped iterations' stores to the fill: false if they do not
    // repeat as the machine can follow.
    bool fill_skip(const Iteration &a, const Iteration &b, int64_t m);

    // Static data keeps the bytes the file gives it, the loader's relative
    // relocations applied, until code writes it: known once the machine has
    // run every constructor and seen each store, and forgotten at a store
    // it cannot place, or a call that may write anywhere.
    bool data_known = false;
    bool startup = false; // running the constructors, before main
    std::string startup_failure_; // why what runs before main was not followed, if it was not
    std::vector<std::pair<uint64_t, uint64_t>> written; // [from, to) of static bytes stored to
    void wrote(uint64_t addr, uint64_t bytes);
    // `fill_kept`: by a call or instruction already rejected as work beside
    // the program or a seed, which leaves the fill nothing to add, or by a
    // string store that stays on the stack.
    void forget_data(bool fill_kept = false)
    {
        data_known = false;
        if (following_fill() && fill.lost.empty() && !fill_kept)
            fill.lost = current ? "code that may write anywhere before the first reading: " + current->text
                                : "code that may write anywhere before the first reading";
    }
    bool initial(int64_t addr, unsigned bytes, uint64_t *value) const;
    std::set<uint64_t> static_loads_; // timed loads from static data of unknown value
    bool fail(const std::string &why); // NotUnderstood, and the run stops
    // Every unit of the machine's work counts against one limit: a step, a
    // copy of the state (by its size), a loop's acceleration. False, and
    // the run stops as not understood, once the limit is spent.
    bool spend(uint64_t units);
    uint64_t state_cost() const;
    uint64_t work = 0;

    Int reg(ZydisRegister r) const;
    void set_reg(ZydisRegister r, Int v);
    Int address(const Insn &i, const Operand &op);
    Int read_int(const Insn &i, const Operand &op);
    bool write_int(const Insn &i, const Operand &op, Int v);
    std::vector<Lane> read_lanes(const Insn &i, const Operand &op);
    bool write_lanes(const Insn &i, const Operand &op, const std::vector<Lane> &lanes, bool zero_upper);
    Int load_int(Int addr, unsigned bytes);
    Lane load_lane(Int addr);
    void store(Int addr, unsigned bytes, const std::vector<Slot> &values);
    Int pop();
    void push(Int v);
    void clobber_for_call();
    void note_fixed(Int v) { if (recording_) cur_.fixed.push_back(v); }
    void note_branch(ZydisMnemonic m, bool taken) { if (recording_) cur_.branches.push_back({m, s.flags, taken}); }
    void note_aligned(Int v, uint64_t modulus) { if (recording_) cur_.aligned.push_back({v, modulus}); }
    void note_memory(Int addr, bool store, bool fill = false)
    {
        if (recording_) {
            MemoryRecord r;
            r.addr = addr, r.store = store, r.fill = fill;
            cur_.memory.push_back(r);
        }
    }
    MemoryRecord *last_memory() { return recording_ && !cur_.memory.empty() ? &cur_.memory.back() : nullptr; }
    void note_fill_skip() { if (recording_) cur_.fill_skipped = true; }
    int64_t element_of(int64_t addr) const; // -1 if not in the array

private:
    bool step();
    void account(uint64_t pc, const Insn &i);
    void arrive(uint64_t head);
    bool accelerate(const Iteration &a, const Iteration &b);
    void finish();
    void after_the_end();
    void run_constructors();

    struct PcStat {
        int64_t count = 0;
        Role role = Role::None;
    const Insn *current = nullptr; // the instruction being run, for messages
        Problem kind = Problem::OtherWorkInTimedRegion;
        bool unjustified = false;
        uint64_t first = 0, last = 0; // the machine's steps at its first and last run
    };
    std::unordered_map<uint64_t, PcStat> stats_;
    void dead_walks(const std::map<uint64_t, PcStat> &ordered);
    uint64_t head_ = 0;
    bool recording_ = false;
    Iteration cur_;
    std::vector<Iteration> history_;
    // A loop that does not repeat with constant strides is watched again
    // only after more and more iterations, so that running it costs little
    // more than its instructions.
    int64_t skip_ = 0, misses_ = 0, work_at_arrival_ = 0;
    std::map<uint64_t, Run::Loop> loops_;
    std::map<uint64_t, int64_t> empty_iterations_; // timed iterations that loaded no element and added nothing
};

// A system call's number that only maps, protects or unmaps memory.
inline bool memory_system_call(const Int &number)
{
    return number.is_number() && (number.v == 9 || number.v == 10 || number.v == 11 || number.v == 12);
}

// The instruction semantics: false when the machine cannot follow it.
bool execute(Machine &m, const Insn &i);
bool execute_integer(Machine &m, const Insn &i, bool *handled);
bool execute_vector(Machine &m, const Insn &i, bool *handled);
bool execute_control(Machine &m, const Insn &i, bool *handled);
bool execute_generic(Machine &m, const Insn &i);
// A conditional branch's outcome from the flags; false in *known when they do not tell.
bool condition(ZydisMnemonic m, const Flags &f, bool *known);
// The kind of work an instruction does on the data, by the elements it works on.
Problem kind_of(const Insn &i);

} // namespace sumcheck
