// test_sum_check: judges a user's own build of test_sum, or objdump text
// brought from another machine, and says whether its printed figure can be
// trusted. Exit status: 0 sound, 1 rejected, 2 cannot judge.
#pragma once

#include <cstdio>
#include <string>

// The whole tool, with its streams passed in so that tests run it in-process.
// `in` is read for `--disassembly -`.
int run_check_tool(int argc, char **argv, std::FILE *in, std::FILE *out, std::FILE *err);

// What the ELF header of `path` says against judging it: "" when it is an
// x86-64 ELF program whose headers and sections lie within the file. `entry`
// receives its entry point.
std::string elf_problem(const std::string &path, unsigned long *entry);
