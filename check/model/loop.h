// A loop's code with its addresses and register names taken out: what two
// builds must share for a figure measured on one to speak for the other.
// Each instruction is its mnemonic and its operands, registers named by the
// values they hold (in0, in1, ... for what the iteration reads before it
// writes it, %3 for what its fourth instruction wrote, each with its class
// and width), memory as width and address parts, immediates as they are,
// except that an address (RIP-relative, absolute, a branch target) is only
// said to be one; a last line says what each input holds when the iteration
// branches back. Two loops are the same code when their lines are equal.
#pragma once

#include "decode/decode.h"
#include "machine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sumcheck {

struct LoopCode {
    uint64_t head = 0;
    std::vector<uint64_t> path;     // one iteration's instructions, from the head
    std::vector<std::string> lines; // the same, normalized
};

// One iteration of the loop whose head is `head`, followed through the
// code: straight on past a conditional branch that leaves, along an
// unconditional jump, until a branch back to the head.
Result<LoopCode> loop_at(const Program &program, uint64_t head);

// The timed region's loop: of those the model machine ran, the one that
// loaded the most elements in all.
Result<uint64_t> timed_loop_head(const Run &run);

// The hot loop of a function, found from its code alone: of its innermost
// loops, the one with the longest body, which is the unrolled one where the
// compiler split off a loop for the remainder.
Result<uint64_t> function_loop_head(const Program &program, const std::string &name);

// The tool's --loop: prints the normalized lines of a build's timed loop, or
// with a function name of that function's hot loop, one a line. 0 when
// printed, 2 (with one line on err) when there is no such loop.
int print_loop(std::FILE *out, std::FILE *err, const std::string &binary, const std::string &function);

} // namespace sumcheck
