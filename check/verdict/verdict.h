// The verdict on a build: the kinds of problem the model machine found, and
// what it proved, as lines a reader can check against the code; with the
// witnessed run's part beside it, the whole verdict as data, which the text
// and the JSON reporters print.
#pragma once

#include "model/machine.h"
#include "run/witness.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace sumcheck {

struct Judgement {
    std::set<Problem> kinds;             // empty: the timed region is sound
    std::vector<std::pair<Problem, std::string>> reasons; // each kind with its first reason, in kind order
    std::vector<std::string> findings;   // what was proved: the chain, the loop, the work per element
    bool sound() const { return kinds.empty(); }
    // Neither sound nor wrong: the only kind is what it could not follow,
    // with the reason in `not_followed`.
    bool cannot_follow() const { return kinds.size() == 1 && kinds.count(Problem::NotUnderstood); }
    std::string not_followed;
    // A part of the report the machine code does not prove, "" when it
    // proves all of it: only a witnessed run can then show the line right.
    std::string report_unproved;
    // The lines the tool prints of it, as the text reporter does.
    std::string report() const;
};

Judgement judge(const Run &run);
// Code built with a sanitizer calls its runtime everywhere: it is not the
// program whose figure the check vouches for.
bool instrumented(const Elf &elf);
// Reads, decodes and runs a build; an error when it cannot be read as one.
Result<Judgement> judge_file(const std::string &path);
Result<Judgement> judge_bytes(const uint8_t *bytes, size_t size);

// The tool's whole answer on one input.
struct Verdict {
    enum Status { Sound = 0, Rejected = 1, CannotJudge = 2 };
    int status = CannotJudge;
    std::string name;        // the judged input, as the user named it
    std::string why;         // CannotJudge: the reason
    // The machine code, once the model machine ran it:
    bool judged = false;
    std::string from_text;   // judged from a disassembly: what the text showed ("" for a file)
    Judgement machine;
    // The run, once the machine code was judged to need one:
    bool run_reached = false;
    WitnessedRun run;
    std::vector<Problem> kinds; // Rejected: the kinds the last line names, the machine code's first, each once
};

// A verdict that cannot be given, for the reason `why`.
Verdict cannot_judge(const std::string &name, const std::string &why);
// Status, kinds and reason from the machine code's judgement and the run's.
void settle(Verdict *v);

// The verdict's last line, without its newline: what scripts read.
std::string last_line(const Verdict &v);
// The text reporter: the lines that explain on `out`, then the last line
// (on `err` when it cannot be judged).
void print_text(const Verdict &v, std::FILE *out, std::FILE *err);
// The JSON reporter: the verdict as one object (see check/README.md).
void print_json(const Verdict &v, std::FILE *out);
std::string verdict_json(const Verdict &v);

// JSON's own spelling of a string (quoted; control characters escaped, and
// bytes that are not UTF-8 each read as U+FFFD) and of a number (finite, or
// null).
std::string json_string(const std::string &s);
std::string json_number(double d);

} // namespace sumcheck
