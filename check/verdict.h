// The verdict on a build: the kinds of problem the model machine found, and
// what it proved, as lines a reader can check against the code.
#pragma once

#include "machine.h"

#include <set>
#include <string>
#include <vector>

namespace sumcheck {

struct Judgement {
    std::set<Problem> kinds;             // empty: the timed region is sound
    std::vector<std::string> problems;   // one line per kind, with its first reason
    std::vector<std::string> findings;   // what was proved: the chain, the loop, the work per element
    bool sound() const { return kinds.empty(); }
    // Neither sound nor wrong: the only kind is what it could not follow,
    // with the reason in `not_followed`.
    bool cannot_follow() const { return kinds.size() == 1 && kinds.count(Problem::NotUnderstood); }
    std::string not_followed;
    std::string report() const;
};

Judgement judge(const Run &run);
// Code built with a sanitizer calls its runtime everywhere: it is not the
// program whose figure the check vouches for.
bool instrumented(const Elf &elf);
// Reads, decodes and runs a build; an error when it cannot be read as one.
Result<Judgement> judge_file(const std::string &path);
Result<Judgement> judge_bytes(const uint8_t *bytes, size_t size);

} // namespace sumcheck
