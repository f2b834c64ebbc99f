// The machine's internals, shared by its files: the machine itself, its
// state's accessors, and the records a loop's iterations leave.
#pragma once

#include "semantics.h"

#include <unordered_map>
#include <unordered_set>

namespace sumcheck {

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
    std::vector<uint64_t> fixed_at; // the instruction each input of `fixed` is for
    std::vector<BranchRecord> branches;
    std::vector<MemoryRecord> memory;
    // Inputs of an `or` that adds: each must keep its low bits clear, so its
    // stride must be a multiple of the modulus.
    std::vector<std::pair<Int, uint64_t>> aligned;
    // Numbers read or written through a general register narrower than 64
    // bits (or a narrower load from the stack), with that width: each is
    // cut to its low bits, so it moves by its stride only while it stays
    // within one half of its range (a sign-extension turns at the middle).
    std::vector<std::pair<Int, unsigned>> narrow;
    int64_t chain_steps = 0, elements_loaded = 0, fills = 0, rands = 0;
    bool fill_skipped = false; // the fill's run stepped over a sample
};

class Machine {
public:
    explicit Machine(const Program &p) : p_(p) {}
    Result<Run> run();

private:
    // --- what the semantics reach, through Core (semantics.h) ---
    friend class Core;
    // Why the instruction being run may run once per element; work it does
    // beside the sum, as the kind of problem that work is.
    void set_role(Role r) { role = r; }
    void set_unjustified(Problem kind) { role = Role::Unjustified, unjustified = kind; }
    // Where the run is: the start code, the constructors, before the first
    // reading, between the readings, after the end reading.
    bool in_start_code() const { return entry; }
    bool in_constructors() const { return startup; }
    bool in_timed_region() const { return timed; }
    bool past_end_reading() const { return after; }
    // The path ends here; whether it has, or the run failed.
    void stop() { stopped = true; }
    bool has_stopped() const { return stopped; }
    bool failed() const { return !failure_.empty(); }
    // The instruction just run jumped back: a loop's head may be next.
    void set_backward(bool b) { backward = b; }
    // An instruction of a loop whose integer work beside its strides gives
    // unknown values from now on.
    bool widened_at(uint64_t addr) const { return widened.count(addr) != 0; }
    const Program &program() const { return p_; }
    // An addition that took S_k and 2*x[k] to S_{k+1}.
    void chain_step() { ++out.chain_steps; }
    // The array the pass sums, once the first reading has placed it.
    bool array_known() const { return have_array; }
    int64_t array_base() const { return array; }
    // The first reading: the timed region starts, from the array the fill
    // stored and the draws made ("how": what the reading was reached by,
    // for the message where there is no array).
    void first_reading(const std::string &how);
    // rand() called before the first reading, constructors included.
    void count_draw() { ++rand_calls; }
    int64_t draws() const { return rand_calls; }
    // An import called by name, for the verdict's list.
    void called(const std::string &name) { imports_called.insert(name); }
    // After the end reading, a branch the flags do not decide: followed on
    // the path it falls through to, the taken one kept to run later. False
    // once the machine's work is spent.
    bool may_follow_both() const { return paths_.size() < 32; }
    bool follow_both(const Insn &jcc)
    {
        if (!spend(state_cost()))
            return false;
        State taken = s;
        taken.pc = jcc.target;
        refine_branch(jcc, &taken, &s);
        paths_.push_back(taken);
        return true;
    }

    // The problems found, and what the machine could not follow.
    void problem(Problem p, const std::string &why);
    // A call of an import it does not know: not followed, after the end
    // reading too, where nothing else it cannot follow matters.
    void not_followed_call(const std::string &why);
    bool fail(const std::string &why); // NotUnderstood, and the run stops

    // The C runtime around main. The start code's call of __libc_start_main,
    // which names main and, from older C libraries' start code, the functions
    // that run the constructors and the destructors.
    void libc_start_main();
    // Functions registered to run at exit, by atexit, __cxa_atexit or on_exit.
    void register_at_exit(const std::string &name);
    // A return to the C runtime from a function it called: a constructor,
    // or a function exit runs. True where that is what happened.
    bool back_to_runtime(const Int &back);
    // main has returned on this path: exit runs what the binary registered
    // and holds, each as a call. False where nothing is left to run.
    bool begin_exit();

    // The report after the end reading.
    void report_problem(const std::string &why) { if (report_fault_.empty()) report_fault_ = why; }
    // fclose, or a call that writes a stream (fputs, fwrite, fprintf, fputc and
    // their kin), after the end reading, by the stream it is given.
    void stream_call(const std::string &name);
    // A call of printf or __printf_chk after the end reading: the report.
    void report_call(const std::string &name);
    // A path after the end reading that came to main's return, or to exit
    // with that status (exit, _exit, _Exit).
    void path_end();
    void path_end(const Int &status);

    // What static data holds is forgotten, at a store the machine cannot
    // place or a call that may write anywhere; `fill_kept`: by a call or
    // instruction already rejected as work beside the program or a seed,
    // which leaves the fill nothing to add, or by a string store that stays
    // on the stack.
    void forget_data(bool fill_kept = false)
    {
        data_known = false;
        // The report's own calls (printf, fclose, ...), made by a call or by
        // a thunk's jump or return, leave the stream variables as they were;
        // a store it cannot place may not.
        if (after && !(current && (current->is_call() || current->category == ZYDIS_CATEGORY_RET ||
                                   current->category == ZYDIS_CATEGORY_UNCOND_BR)))
            streams_known_ = false;
        if (following_fill() && fill.lost.empty() && !fill_kept)
            fill.lost = current ? "code that may write anywhere before the first reading: " + current->text()
                                : "code that may write anywhere before the first reading";
    }

    // Operands, memory and the stack; what a call clobbers; the loop recorder.
    Int reg(ZydisRegister r) const;
    void set_reg(ZydisRegister r, Int v);
    Int address(const Insn &i, const Operand &op);
    Int read_int(const Insn &i, const Operand &op);
    bool write_int(const Insn &i, const Operand &op, Int v);
    std::vector<Lane> read_lanes(const Insn &i, const Operand &op);
    bool write_lanes(const Insn &i, const Operand &op, const std::vector<Lane> &lanes, bool zero_upper);
    void store(Int addr, unsigned bytes, const std::vector<Slot> &values);
    Int pop();
    void push(Int v);
    void clobber_for_call();
    void note_fixed(Int v) { if (recording_) cur_.fixed.push_back(v), cur_.fixed_at.push_back(current ? current->addr : 0); }
    void note_branch(ZydisMnemonic m, bool taken) { if (recording_) cur_.branches.push_back({m, s.flags, taken}); }
    void note_aligned(Int v, uint64_t modulus) { if (recording_) cur_.aligned.push_back({v, modulus}); }
    void note_narrow(const Int &v, unsigned bits) const { if (recording_ && v.is_number()) cur_.narrow.push_back({v, bits}); }

    // --- the machine's own ---
    // The program, and where the run is: the phase, whether it stopped or
    // failed, the loop it is in.
    const Program &p_;
    Run out;
    bool timed = false, stopped = false;
    bool after = false; // past the end reading: only kernel work there still counts
    std::string failure_;
    bool backward = false; // the instruction just run jumped back
    // Set once a loop's iterations differ only by integer work that is not a
    // stride: from then on that work gives unknown values, and a branch or
    // address that depends on them cannot be followed.
    std::unordered_set<uint64_t> widened; // the loop's head and its instructions

    // The array: what the program filled before the first reading.
    bool have_array = false;
    int64_t array = 0;
    int64_t fill_lo = 0, fill_hi = 0, fill_count = 0;

    std::string before_failure_; // the first thing before the first reading it could not follow
    std::set<std::string> imports_called;
    int64_t rand_calls = 0; // before the first reading, constructors included
    Fill fill;
    // Whether the array the pass sums holds exactly the samples, at the
    // first reading: a problem if it is proved not to, a failure if the
    // stores cannot tell.
    void judge_fill();
    bool startup = false; // running the constructors, before main
    // Running the start code from the ELF entry to its call of
    // __libc_start_main.
    bool entry = false;

    const Insn *current = nullptr; // the instruction being run, for messages
    void static_load();
    std::string after_failure_;
    // After the end reading each branch on what the machine does not know
    // is followed both ways, a path at a time: the ones still to run.
    std::vector<State> paths_;
    std::string report_fault_; // the first path that prints other than the report
    std::string mean_fault_;   // a mean printed that is not the final sum's, a fault once the sum is the chain's
    int ms_proved_ = 0; // reports whose milliseconds are proved the readings' difference divided by 1000
    int ms_lost_ = 0;   // reports whose milliseconds the machine could not follow
    int ms_signed_ = 0; // of the proved, those of the signed difference divided toward zero
    // A part of the report the machine could not prove (the first): the
    // build is sound only once a witnessed run has shown that part.
    std::string report_unproved_;
    void report_unproved(const std::string &why);
    // The C library's stream variables (stdout and its kin) after the end
    // reading: what they hold is the library's stream while no code wrote
    // them, which `streams_known_` and `written` tell.
    bool streams_known_ = false;
    Int stream_load(Int addr, unsigned bytes) const;
    // Where the program's copies of stdin, stdout and stderr lie (0: none),
    // looked up once.
    mutable std::array<uint64_t, 3> stream_copies_{};
    mutable bool stream_copies_found_ = false;
    int zero_returns_ = 0;    // paths after the end reading on which main returns or exits with 0
    int unknown_returns_ = 0; // and those on which it returns what the machine does not know
    // Once every path after the end reading is followed to its end
    // (`all`: none lost): the program must be able to succeed on one.
    void judge_paths(bool all);
    // A branch after the end reading followed both ways: where it is a jz
    // or jnz right after a test of a register with itself, the path on
    // which the test gave zero knows that register is 0 (in its low half,
    // for a 32-bit test).
    void refine_branch(const Insn &jcc, State *taken, State *fallthrough) const;
    bool following_fill() const { return !timed && !after && !startup; }
    // A store to static memory before the first reading, for the fill.
    void fill_store(int64_t addr, unsigned bytes, const std::vector<Slot> &values);
    // The skipped iterations' stores to the fill: false if they do not
    // repeat as the machine can follow.
    bool fill_skip(const Iteration &a, const Iteration &b, int64_t m);

    // Static data keeps the bytes the file gives it, the loader's relative
    // relocations applied, until code writes it: known once the machine has
    // run every constructor and seen each store, and forgotten at a store
    // it cannot place, or a call that may write anywhere.
    bool data_known = false;
    uint64_t main_ = 0, legacy_init_ = 0, legacy_fini_ = 0;
    // Functions registered to run at exit before the end reading, in order.
    std::vector<ExitCall> registered_;
    bool next_at_exit();
    std::string startup_failure_; // why what runs before main was not followed, if it was not
    std::vector<std::pair<uint64_t, uint64_t>> written; // [from, to) of static bytes stored to
    void wrote(uint64_t addr, uint64_t bytes);
    bool initial(int64_t addr, unsigned bytes, uint64_t *value) const;
    std::set<uint64_t> static_loads_; // timed loads from static data of unknown value
    // Every unit of the machine's work counts against one limit: a step, a
    // copy of the state (by its size), a loop's acceleration. False, and
    // the run stops as not understood, once the limit is spent.
    bool spend(uint64_t units);
    uint64_t state_cost() const;
    uint64_t work = 0;
    Int load_int(Int addr, unsigned bytes);
    Lane load_lane(Int addr);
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

    // The registers, the stack and the flags of the path being run, which
    // the semantics reach through Core.
    State s;
    // Why the instruction being run may run per element, and the kind of
    // work it is where nothing justifies it.
    Role role = Role::None;
    Problem unjustified = Problem::OtherWorkInTimedRegion;

    bool step();
    void account(uint64_t pc, const Insn &i);
    void arrive(uint64_t head);
    bool accelerate(const Iteration &a, const Iteration &b, int64_t period = 1);
    int64_t fixed_room(const Iteration &a, const Iteration &b) const;
    int64_t narrow_room(const Iteration &a, const Iteration &b) const;
    void widen(const Iteration &a, const Iteration &b);
    Iteration joined(size_t from, size_t p) const;
    void finish();
    void finish_chain();
    void after_the_end();
    void run_constructors();
    bool run_entry();
    void run_function(uint64_t entry);

    struct PcStat {
        int64_t count = 0;
        Role role = Role::None;
        Problem kind = Problem::OtherWorkInTimedRegion;
        bool unjustified = false;
        uint64_t first = 0, last = 0; // the machine's steps at its first and last run
    };
    std::unordered_map<uint64_t, PcStat> stats_;
    void dead_walks(const std::map<uint64_t, PcStat> &ordered);
    void finish_overheads(const std::map<uint64_t, PcStat> &ordered);
    // accelerate's steps: whether b's iterations repeat a's as the machine
    // can follow, how many more would, and what those write.
    bool same_shape(const Iteration &a, const Iteration &b);
    int64_t iterations_to_skip(const Iteration &a, const Iteration &b, const std::vector<int64_t> &d);
    void skipped_stores(const Iteration &a, const Iteration &b, int64_t m);
    uint64_t head_ = 0;
    bool recording_ = false;
    mutable Iteration cur_; // a narrow read is noted by the const reg()
    std::vector<Iteration> history_;
    // A loop that does not repeat with constant strides is watched again
    // only after more and more iterations, so that running it costs little
    // more than its instructions.
    int64_t skip_ = 0, misses_ = 0, work_at_arrival_ = 0;
    std::map<uint64_t, Run::Loop> loops_;
    std::map<uint64_t, int64_t> empty_iterations_; // timed iterations that loaded no element and added nothing
};

} // namespace sumcheck
