// Reads the machine code of the built program and decides whether the figure
// it prints can be trusted: the kernel's additions run between the two clock()
// calls and nowhere else, as one pass of one chain of scalar double additions,
// with nothing else between the readings.
#pragma once

#include <string>
#include <vector>

// What can be wrong with a timed region. Tests expect these, not the wording
// of the messages, which only explain them to a reader.
enum class Problem {
    NotUnderstood,            // a shape the check cannot follow: never passed
    ClockReadings,            // not one start reading followed by one end reading, or the start lost between them
    KernelOutsideTimedRegion, // kernel work before the start or after the end reading
    NoKernel,                 // no chain of additions between the readings
    CallInTimedRegion,        // a call of anything but the kernel
    StoreInTimedRegion,       // a store other than keeping a result across a call
    LoopThatIsNotTheKernel,   // a loop that adds nothing into the sum
    OtherWorkInTimedRegion,   // other arithmetic, x87, system or timing instructions
    MoreThanOnePass,          // the kernel runs twice, or inside another loop
    FusedMultiplyAdd,         // a term is not rounded on its own before it is added
    SinglePrecision,          // float arithmetic in the kernel
    VectorLanes,              // a packed add into the sum: partial sums in lanes
    SecondAccumulator,        // a second partial sum beside the first
    TermsAddedTogether,       // two terms added before they reach the sum
    UndoubledElement,         // an element added without being doubled first
    SumInMemory,              // the sum reloaded from memory: an unoptimized build
    IntegerWork,              // integer work that neither walks the array nor ends the loop, or integer arithmetic on data
    SecondMemoryStream,       // a load from anything but the summed array or the stack
};

const char *problem_name(Problem p);

struct Verdict {
    struct Entry {
        Problem kind;
        std::string text;
    };
    std::vector<Entry> problems;       // empty: the timed region is sound
    std::vector<std::string> findings; // what was recognized, for the log
    bool ok() const { return problems.empty(); }
    bool has(Problem p) const;
    std::string report() const; // problems and findings, one a line
};

// text: the output of `objdump -d --no-show-raw-insn -w` (AT&T syntax).
Verdict check_timed_region(const std::string &text);

// Code built with a sanitizer calls its runtime everywhere: it is not the
// program whose figure the check vouches for.
bool is_instrumented(const std::string &text);

// Runs objdump on a binary, with an argument vector and no shell, and returns
// its output; "" and a reason in `error` if it could not run or failed.
std::string disassemble(const std::string &objdump, const std::string &binary, std::string *error = nullptr);
