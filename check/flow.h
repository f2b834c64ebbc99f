// Control flow: where each instruction can go, the part of a function that a
// timed region covers, and its loops. Internal to the check.
#pragma once

#include "disassembly.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct Flow {
    const Function &f;
    std::map<unsigned long, size_t> index; // address -> instruction
    explicit Flow(const Function &fn);

    // Where control can go after instruction k; `odd` collects what cannot be
    // followed (an indirect jump, a jump out of the function).
    std::vector<size_t> successors(size_t k, std::vector<std::string> *odd) const;

    // Instructions reachable from `from` without passing any of `stops`
    // (which are reached, and recorded in `hit`, but not passed).
    std::set<size_t> reach(size_t from, const std::set<size_t> &stops, std::set<size_t> &hit,
                           std::vector<std::string> &odd) const;
};

// A region of one function: the instructions of main between the readings,
// or the body of the out-of-line kernel, with its edges.
struct Region {
    const Function &f;
    std::vector<size_t> nodes;                   // instruction indices, ascending
    std::map<size_t, size_t> pos;                // instruction index -> position in nodes
    std::vector<std::vector<size_t>> succ, pred; // by position
    std::vector<bool> exits;                     // by position: control can leave the region from here
    size_t entry = 0;                            // position of the first instruction run

    Region(const Flow &flow, const std::set<size_t> &members, size_t first);
    const Insn &insn(size_t p) const { return f.code[nodes[p]]; }
};

// A loop: its header and every instruction of its body, by position.
struct Loop {
    size_t head;
    std::set<size_t> body;
};

// Natural loops: an edge back to an instruction that dominates its source.
// Loops sharing a header are one loop.
std::vector<Loop> loops_of(const Region &r);

// A call through a register that holds a function's address from the GOT
// (clang with -fno-plt loads clock's once and calls it twice): names the
// function on the call, as a direct call or a call through the GOT has it.
void name_calls_through_registers(Function &f);
