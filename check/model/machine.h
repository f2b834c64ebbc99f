// The model machine: takes the decoded program (decode/) and gives its Run:
// what the whole process computes, from the ELF entry through the start
// code, the constructors, main and what exit runs, on the values of
// model_values.h. Before the first reading it learns what the timed region
// starts from (the array the fill stored, the registers and the stack); from
// the first reading to the second it also judges every step; after it, the
// report. Loops whose iterations map the state onto itself shifted by
// constant strides are run to their exit in one step, so that the answer is
// the one running every iteration would give.
#pragma once

#include "decode/decode.h"
#include "model_values.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sumcheck {

const int64_t elements = 10000000;

// What the last flag-setting instruction computed.
struct Flags {
    enum class Op : uint8_t { Unknown, Sub, Add, Logic, Shift };
    Op op = Op::Unknown;
    Int a, b;          // Sub: a - b; Add: a + b; Logic, Shift: the result in a (Shift: zero and sign alone)
    uint8_t width = 64;
    bool carry = true; // inc and dec leave the carry as it was: not known here
    // A test of a register with itself: the register, its width, and the
    // address right after the test, where a jz or jnz on it may be.
    ZydisRegister tested = ZYDIS_REGISTER_NONE;
    uint8_t tested_width = 0;
    uint64_t tested_next = 0;
};

struct Slot {
    bool is_int = false;
    Int i;
    Lane l;
};

// A function exit still runs, with the arguments it is called with: one
// registered through atexit, __cxa_atexit or on_exit, or an entry of
// .fini_array or .fini.
struct ExitCall {
    uint64_t function = 0;
    std::string import; // or a function of a shared library's, by name
    Int rdi, rsi;
};

struct State {
    uint64_t pc = 0;
    std::array<Int, 16> gpr{};
    std::array<std::array<Lane, 8>, 32> vec{};
    std::map<int64_t, Slot> stack; // by offset from the stack pointer at main's entry
    Flags flags;
    // After the end reading, on this path: reports printed, and whether
    // standard output was closed after one.
    int reports = 0;
    bool closed = false;
    // Functions registered to run at exit on this path after the end
    // reading; once main has returned, what exit runs still, next first.
    std::vector<ExitCall> registered, at_exit;
    bool exiting = false;
};

// What a run of the timed region showed, for the verdict.
struct Run {
    std::map<Problem, std::string> problems; // each kind with the first reason for it
    int64_t chain_steps = 0;                 // additions that took S_k and 2*x[k] to S_{k+1}
    int64_t final_sum = -1;                  // the k of the S_k that reached the second reading, or -1
    int64_t elements_loaded = 0;
    struct Loop {
        uint64_t head = 0;
        int64_t iterations = 0;
        size_t length = 0; // instructions per iteration
        int64_t elements_per_iteration = 0;
    };
    std::vector<Loop> loops; // the timed region's loops that ran more than a few times
    struct PerElement {
        uint64_t addr;
        std::string text, role;
        int64_t count;
    };
    std::vector<PerElement> per_element; // what ran in those loops, and why it may
    uint64_t steps = 0;                  // instructions the machine executed itself
    int64_t bounded = 0;                 // timed runs of the instructions that are not per element
    bool started = false;                // the first reading was reached
    bool milliseconds_proved = false;    // every report printed the readings' difference divided by 1000
    bool milliseconds_signed = false;    // that difference taken as signed, and divided toward zero
    // Why a part of the report is not proved from the machine code, "" when
    // all of it is: only a witnessed run of this build can confirm it then.
    std::string report_unproved;
};

Result<Run> run_timed_region(const Program &program);

} // namespace sumcheck
