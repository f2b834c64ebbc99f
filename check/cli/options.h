// The tool's command line, parsed in one place into what it asks for.
#pragma once

#include "result.h"
#include "run/witness.h"

#include <string>

struct Options {
    enum class Action { Judge, Help, Version, Loop };
    Action action = Action::Judge;
    std::string binary = "./test_sum"; // the build to judge
    bool have_text = false;            // judge a disassembly instead:
    std::string disassembly;           // its file, or "-" for standard input
    std::string loop, function;        // --loop BINARY [--function NAME]
    std::string objdump = "objdump";   // accepted, and not needed
    bool json = false;                 // the verdict as one JSON object
    RunOptions witness;                // --no-run, --timeout

    // The judged input as the user named it, as verdicts show it.
    std::string name() const { return !have_text ? binary : disassembly == "-" ? "standard input" : disassembly; }
};

// The options, or why the command line is not one (the tool prints that,
// then the usage).
sumcheck::Result<Options> parse_options(int argc, char **argv);

extern const char usage[];
