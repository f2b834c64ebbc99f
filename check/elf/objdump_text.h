// A build as objdump prints it with the raw instruction bytes (`objdump -d`,
// with or without -w), read into the same ELF image the file itself gives:
// code at its addresses, a function symbol for every `<name>:` header, and
// the imported name of each GOT slot from the `# SLOT <name@VERSION>` comments
// of the PLT stubs and of calls through the GOT. Only addresses, bytes and
// names are read; the instructions are decoded from the bytes, as for a file.
//
// What the text cannot show: the run, the relocations (imports are named
// from objdump's comments, which it takes from them), and the data sections,
// so a constant the code loads from read-only data is unknown.
#pragma once

#include "elf_file.h"
#include "result.h"

#include <cstddef>

namespace sumcheck {

// The error says why the text cannot be read as such output. Text that has
// instruction lines but no bytes on any of them gives `no_raw_bytes`.
Result<Elf> read_objdump_text(const char *text, size_t size);
extern const char no_raw_bytes[];

} // namespace sumcheck
