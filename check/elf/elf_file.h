// The ELF file of a build, read from its own headers: sections, loadable
// segments, symbols, the imported names of the GOT's slots and the entry
// point. Every offset and count in the file is checked against its size, so a
// malformed file gives an error and never a read outside it.
#pragma once

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct stat;

namespace sumcheck {

struct Section {
    std::string name;
    uint32_t type = 0;
    uint64_t flags = 0, addr = 0, offset = 0, size = 0, entsize = 0;
    uint32_t link = 0, info = 0;
};

struct Segment {
    uint32_t type = 0, flags = 0;
    uint64_t offset = 0, vaddr = 0, filesz = 0, memsz = 0;
};

struct Symbol {
    std::string name;
    uint64_t value = 0, size = 0;
    uint8_t type = 0, bind = 0;
    uint16_t shndx = 0;
    bool dynamic = false; // from .dynsym rather than .symtab
};

class Elf {
public:
    uint16_t type = 0; // ET_EXEC or ET_DYN
    uint64_t entry = 0;
    std::vector<Section> sections;
    std::vector<Segment> segments;
    std::vector<Symbol> symbols; // .symtab then .dynsym
    // The GOT's slots that the dynamic linker fills with an imported symbol's
    // address (JUMP_SLOT and GLOB_DAT relocations), by slot address.
    std::map<uint64_t, std::string> imports;
    // What the loader writes into the image beside the GOT's slots: each
    // R_X86_64_RELATIVE relocation's value (the link-time address it names,
    // by where it goes), the slots of imports no library need define (weak
    // and undefined: 0 unless one does), and where any other relocation
    // writes (a copied object such as stdout, a symbol's address).
    std::map<uint64_t, uint64_t> relative;
    std::set<uint64_t> weak_imports;
    std::set<uint64_t> relocated;

    // The file's bytes at virtual address `addr` within an executable loaded
    // segment, and how many follow there; nullptr if `addr` is not code.
    const uint8_t *code(uint64_t addr, size_t *available) const;
    // `size` bytes of loaded file content at `addr` (any segment), or nullptr.
    const uint8_t *data(uint64_t addr, size_t size) const;
    // The one loaded segment that maps any of the `size` bytes at `addr`;
    // nullptr when none does or more than one does: of two mappings of one
    // address the loader's last one wins, so only bytes one segment alone
    // maps are known to be that segment's.
    const Segment *sole_segment(uint64_t addr, uint64_t size) const;
    // The file's `size` bytes at `addr` if they lie within the file content of
    // one read-only segment that no other maps over, or nullptr: what the
    // program reads there is then what the file holds, whatever it stored.
    const uint8_t *read_only(uint64_t addr, uint64_t size) const;
    // A defined symbol of that name (a function or object), or nullptr.
    const Symbol *defined(const std::string &name) const;
    const Section *section(const std::string &name) const;
    // Whether it names a dynamic loader (PT_INTERP): without one, nothing can
    // be preloaded into it, and the C library's code is linked in.
    bool interpreted() const;

    const uint8_t *bytes = nullptr;
    size_t size = 0;

private:
    friend Result<Elf> read_elf(const uint8_t *, size_t);
    friend Result<Elf> read_elf_file(const std::string &);
    friend Result<Elf> read_objdump_text(const char *, size_t);
    std::shared_ptr<const void> hold_; // keeps a mapped file alive
    std::map<std::string, size_t> defined_; // name -> index in symbols
};

Result<Elf> read_objdump_text(const char *text, size_t size);

// Reads an x86-64 ELF image held in memory; `bytes` must outlive the result.
Result<Elf> read_elf(const uint8_t *bytes, size_t size);
// Maps the file read-only and reads it; the mapping lives as long as the Elf.
Result<Elf> read_elf_file(const std::string &path);

// Why `path` cannot be opened as a regular, non-empty file, or "".
std::string file_problem(const std::string &path, struct stat *st);

// What the headers of the file at `path` say against judging it, read
// before anything in it is trusted: "" when it is an x86-64 ELF program
// whose headers and sections lie within the file, and then `entry` receives
// its entry point. A file of another class, byte order or machine is named
// as a user would know it, so that a build for the wrong target says so.
std::string triage_elf(const std::string &path, uint64_t *entry);

// Whether the ELF file at `path` names a dynamic loader; false when it
// cannot be read as one.
bool dynamically_linked(const std::string &path);

} // namespace sumcheck
