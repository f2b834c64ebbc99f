// Reads the machine code of the built program and decides whether the figure
// it prints can be trusted: the kernel's additions run between the two clock()
// calls and nowhere else, as one chain of scalar double additions.
#pragma once

#include <string>
#include <vector>

struct Verdict {
    std::vector<std::string> problems; // empty: the timed region is sound
    std::vector<std::string> findings; // what was recognized, for the log
    bool ok() const { return problems.empty(); }
};

// text: the output of `objdump -d --no-show-raw-insn -w` (AT&T syntax).
Verdict check_timed_region(const std::string &text);

// Runs objdump on a binary and returns its output ("" if it could not run).
std::string disassemble(const std::string &objdump, const std::string &binary);
