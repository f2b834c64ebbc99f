// The judge: a build, from its file, or a disassembly's text, to the whole
// verdict: the machine code judged by the model machine, then, where that
// leaves the build to the run, the run witnessed.
#pragma once

#include "verdict.h"
#include "run/witness.h"

#include <string>

// `name`: the input as the user named it; `binary`: the build's path.
sumcheck::Verdict judge_build(const std::string &name, const std::string &binary, const RunOptions &options);
// `text`: objdump's text, with the bytes; it has no run to witness.
sumcheck::Verdict judge_text(const std::string &name, const std::string &text, const RunOptions &options);
