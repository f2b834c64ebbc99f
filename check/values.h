// What the registers hold: the table of every instruction the check
// understands, and how each changes what the vector and general registers
// hold as the sum is followed through a region. Internal to the check.
#pragma once

#include "flow.h"
#include "timed_region.h"

#include <set>
#include <string>

// What an instruction is to the check. Every instruction met in a timed
// region or in the kernel falls into one of these, or is not understood.
enum class Class {
    Padding,          // nop forms, endbr64, xchg %ax,%ax: no effect
    VectorUpper,      // vzeroupper: no value changes
    Branch,           // jumps: loop control reads the flags
    Call,             // the kernel, clock, or anything else (judged elsewhere)
    Return,           // the end of the out-of-line kernel
    Compare,          // cmp, test: sets the flags a branch reads
    IntMove,          // mov and its widening forms on general registers
    Address,          // lea: address arithmetic
    IntArith,         // add, sub, shifts, logic, imul on general registers
    Frame,            // push, pop
    VectorZero,       // xorpd %xmm0,%xmm0 and the like: +0.0, where a sum starts
    VectorMove,       // loads, register moves, lane moves and shuffles
    FpAdd,            // the doubling and the chain's add, or a wrong add
    FusedMultiplyAdd, // a term fused into the add
    OtherFp,          // other arithmetic on doubles: not the kernel's
    IntegerVector,    // integer arithmetic in vector registers
    OtherWork,        // x87, timing, system, atomic and divide instructions
    NotInTable,       // anything else: never passed
};

Class classify(const Insn &i);
const char *class_name(Class c);

// Which region is followed: main's timed region, or the out-of-line kernel.
enum class RegionKind { MainTimed, Kernel };

// What the final walk over the region found, by position in the region.
struct Walk {
    std::set<size_t> chain_adds, kept;
};

// Follows the values through the region until nothing changes, then walks it
// once more to report into `v`.
Walk follow(const Region &r, RegionKind kind, Verdict &v, const std::string &where);
