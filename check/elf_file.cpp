/*
 * Turns the bytes of an x86-64 ELF executable into an Elf: sections, segments, symbols, and what
 * the relocations say about addresses such as GOT slots. read_elf checks the header, then reads
 * sections and segments, and only then the symbol and relocation tables, because the later steps
 * index the bytes by offsets and links that the earlier ones have bounds-checked. The helpers that
 * can fail return a sentence saying why, with an empty string for success. An Elf points into the
 * bytes it was read from, so they must outlive it; read_elf_file arranges that by giving the Elf a
 * shared handle on the file's mapping.
 */
#include "elf_file.h"

#include <elf.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sumcheck {

namespace {

// True when [offset, offset + length) lies inside a file of `size` bytes,
// without the sum overflowing.
bool fits(uint64_t offset, uint64_t length, uint64_t size)
{
    // The first test guards the subtraction, which would wrap if offset were past size. With
    // offset 100, length 2^64-1 and size 200, a plain sum would wrap to 99 and pass; here the
    // length is compared with 100 and fails.
    return offset <= size && length <= size - offset;
}

template <class T>
T load(const uint8_t *p)
{
    // Tables may start at any file offset, so the bytes are copied out; reading through a cast
    // pointer could be a misaligned access.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A NUL-terminated name at `index` in a string table, or "" when it runs
// past the table.
std::string name_at(const uint8_t *file, const Section &table, uint64_t index)
{
    // Callers pass only SHT_STRTAB sections, whose extent read_sections has checked against the
    // file, so an index below table.size stays inside it.
    if (index >= table.size)
        return "";
    const char *start = reinterpret_cast<const char *>(file + table.offset + index);
    const void *end = std::memchr(start, 0, table.size - index);
    return end ? std::string(start, static_cast<const char *>(end)) : "";
}

std::string check_header(const uint8_t *b, size_t size, Elf64_Ehdr *h)
{
    // The size test must come first, since both the magic comparison and the load below read from
    // the header's bytes.
    if (size < sizeof(Elf64_Ehdr) || std::memcmp(b, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    *h = load<Elf64_Ehdr>(b);
    if (h->e_ident[EI_CLASS] != ELFCLASS64 || h->e_ident[EI_DATA] != ELFDATA2LSB || h->e_machine != EM_X86_64)
        return "not an x86-64 ELF file";
    if (h->e_type != ET_EXEC && h->e_type != ET_DYN)
        return "not an executable (an object file or a core dump)";
    // The readers step by sizeof(Elf64_Shdr), not by e_shentsize, so the two must agree whenever
    // there are headers to read.
    if (h->e_shnum && h->e_shentsize != sizeof(Elf64_Shdr))
        return "section headers of an unexpected size";
    if (h->e_phnum && h->e_phentsize != sizeof(Elf64_Phdr))
        return "program headers of an unexpected size";
    // The product cannot overflow: a 16-bit count of 64-byte headers is at most 65535 * 64 =
    // 4194240.
    if (!fits(h->e_shoff, uint64_t(h->e_shnum) * sizeof(Elf64_Shdr), size))
        return "section headers past the end of the file";
    if (!fits(h->e_phoff, uint64_t(h->e_phnum) * sizeof(Elf64_Phdr), size))
        return "program headers past the end of the file";
    // read_sections uses this index unchecked. With no sections the test is skipped, and that
    // function returns before it indexes.
    if (h->e_shnum && h->e_shstrndx >= h->e_shnum)
        return "no table of section names";
    return "";
}

std::string read_sections(const uint8_t *b, size_t size, const Elf64_Ehdr &h, std::vector<Section> *out)
{
    for (unsigned k = 0; k < h.e_shnum; ++k) {
        auto s = load<Elf64_Shdr>(b + h.e_shoff + k * sizeof(Elf64_Shdr));
        Section sec;
        sec.type = s.sh_type;
        sec.flags = s.sh_flags;
        sec.addr = s.sh_addr;
        sec.offset = s.sh_offset;
        sec.size = s.sh_size;
        sec.entsize = s.sh_entsize;
        sec.link = s.sh_link;
        sec.info = s.sh_info;
        // A SHT_NOBITS section such as .bss takes no bytes in the file, so its size may exceed the
        // file's. Sections of other types have passed this test, which is why the table readers do
        // not repeat it.
        if (sec.type != SHT_NOBITS && !fits(sec.offset, sec.size, size))
            return "section " + std::to_string(k) + " lies past the end of the file";
        out->push_back(sec);
    }
    if (out->empty())
        return "";
    const Section &names = (*out)[h.e_shstrndx];
    if (names.type != SHT_STRTAB)
        return "the table of section names is not a string table";
    // Names need a second pass because the table that holds them may come after the sections it
    // names. Each header was pushed in order, so a section's position in the vector is also its
    // header's number.
    for (auto &sec : *out) {
        Elf64_Shdr s = load<Elf64_Shdr>(b + h.e_shoff + (&sec - out->data()) * sizeof(Elf64_Shdr));
        sec.name = name_at(b, names, s.sh_name);
    }
    return "";
}

std::string read_segments(const uint8_t *b, size_t size, const Elf64_Ehdr &h, std::vector<Segment> *out)
{
    for (unsigned k = 0; k < h.e_phnum; ++k) {
        auto p = load<Elf64_Phdr>(b + h.e_phoff + k * sizeof(Elf64_Phdr));
        Segment seg;
        seg.type = p.p_type;
        seg.flags = p.p_flags;
        seg.offset = p.p_offset;
        seg.vaddr = p.p_vaddr;
        seg.filesz = p.p_filesz;
        seg.memsz = p.p_memsz;
        // Only PT_LOAD segments are checked, which suffices because Elf::code and Elf::data read
        // through no other type.
        if (seg.type == PT_LOAD && !fits(seg.offset, seg.filesz, size))
            return "segment " + std::to_string(k) + " lies past the end of the file";
        // For example, vaddr 0xfffffffffffff000 with filesz 0x2000 ends at 0x1000, below its
        // start, and is refused.
        if (seg.type == PT_LOAD && seg.vaddr + seg.filesz < seg.vaddr)
            return "segment " + std::to_string(k) + " wraps around the address space";
        out->push_back(seg);
    }
    return "";
}

// A symbol table's linked string table, or nullptr if the link is wrong.
const Section *strings_of(const std::vector<Section> &sections, const Section &table)
{
    if (table.link >= sections.size() || sections[table.link].type != SHT_STRTAB)
        return nullptr;
    return &sections[table.link];
}

std::string read_symbols(const uint8_t *b, const std::vector<Section> &sections, const Section &table,
                         std::vector<Symbol> *out)
{
    const Section *strings = strings_of(sections, table);
    if (!strings || table.entsize != sizeof(Elf64_Sym))
        return "symbol table '" + table.name + "' is malformed";
    // The division drops a partial record at the end: a table of 50 bytes holds two 24-byte
    // symbols, and the last 2 bytes are not read.
    for (uint64_t k = 0; k < table.size / sizeof(Elf64_Sym); ++k) {
        auto s = load<Elf64_Sym>(b + table.offset + k * sizeof(Elf64_Sym));
        Symbol sym;
        sym.name = name_at(b, *strings, s.st_name);
        sym.value = s.st_value;
        sym.size = s.st_size;
        sym.type = ELF64_ST_TYPE(s.st_info);
        sym.bind = ELF64_ST_BIND(s.st_info);
        sym.shndx = s.st_shndx;
        sym.dynamic = table.type == SHT_DYNSYM;
        out->push_back(std::move(sym));
    }
    return "";
}

// The imported name of each GOT slot, from one table of relocations.
std::string read_imports(const uint8_t *b, const std::vector<Section> &sections, const Section &rela,
                         std::map<uint64_t, std::string> *out, Elf *elf)
{
    if (rela.entsize != sizeof(Elf64_Rela) || rela.link >= sections.size())
        return "relocations '" + rela.name + "' are malformed";
    const Section &table = sections[rela.link];
    const Section *strings = strings_of(sections, table);
    // This comes before the null test on strings, so that relocations against another kind of
    // table are passed over rather than reported as malformed.
    if (table.type != SHT_DYNSYM)
        return ""; // a static build's own relocations: they import nothing
    if (!strings || table.entsize != sizeof(Elf64_Sym))
        return "relocations '" + rela.name + "' name no dynamic symbols";
    for (uint64_t k = 0; k < rela.size / sizeof(Elf64_Rela); ++k) {
        auto r = load<Elf64_Rela>(b + rela.offset + k * sizeof(Elf64_Rela));
        // r_info packs the symbol index in its high 32 bits and the type in its low 32:
        // 0x500000007 is symbol 5, type 7 (R_X86_64_JUMP_SLOT).
        auto kind = ELF64_R_TYPE(r.r_info);
        uint64_t index = ELF64_R_SYM(r.r_info);
        if (kind == R_X86_64_RELATIVE) {
            // A relative relocation names no symbol; the loader stores its load base plus the
            // addend. Only the addend is kept, so the value is relative to a base of zero.
            elf->relative[r.r_offset] = static_cast<uint64_t>(r.r_addend);
            continue;
        }
        if (kind != R_X86_64_JUMP_SLOT && kind != R_X86_64_GLOB_DAT) {
            // Other types still make the loader write there, so the address is recorded as one
            // whose file bytes are not its final contents. R_X86_64_NONE writes nothing.
            if (kind != R_X86_64_NONE)
                elf->relocated.insert(r.r_offset);
            continue;
        }
        if (index >= table.size / sizeof(Elf64_Sym))
            return "a relocation names a symbol past its table";
        auto s = load<Elf64_Sym>(b + table.offset + index * sizeof(Elf64_Sym));
        (*out)[r.r_offset] = name_at(b, *strings, s.st_name);
        // The loader may leave an undefined weak symbol at zero instead of failing, so these slots
        // are also kept apart.
        if (ELF64_ST_BIND(s.st_info) == STB_WEAK && s.st_shndx == SHN_UNDEF)
            elf->weak_imports.insert(r.r_offset);
    }
    return "";
}

Result<Elf> read_tables(Elf elf)
{
    std::string why;
    for (const auto &sec : elf.sections) {
        // A relocation section with link 0 refers to the reserved null section, so it has no
        // symbol table to take names from and is skipped.
        if (sec.type == SHT_SYMTAB || sec.type == SHT_DYNSYM)
            why = read_symbols(elf.bytes, elf.sections, sec, &elf.symbols);
        else if (sec.type == SHT_RELA && sec.link != 0)
            why = read_imports(elf.bytes, elf.sections, sec, &elf.imports, &elf);
        if (!why.empty())
            return failure<Elf>(why);
    }
    return success(std::move(elf));
}

} // namespace

// The range ends at filesz, not memsz, so the zero-filled tail has no bytes to give. With vaddr
// 0x401000 and filesz 0x200, address 0x401010 leaves 0x1f0 bytes available.
const uint8_t *Elf::code(uint64_t addr, size_t *available) const
{
    for (const auto &seg : segments) {
        if (seg.type != PT_LOAD || !(seg.flags & PF_X) || addr < seg.vaddr || addr - seg.vaddr >= seg.filesz)
            continue;
        *available = seg.filesz - (addr - seg.vaddr);
        return bytes + seg.offset + (addr - seg.vaddr);
    }
    *available = 0;
    return nullptr;
}

// The whole range must lie in the file-backed part of a single PT_LOAD segment; one that runs into
// the zero-filled tail or across two segments gives nullptr.
const uint8_t *Elf::data(uint64_t addr, size_t length) const
{
    for (const auto &seg : segments) {
        if (seg.type == PT_LOAD && addr >= seg.vaddr && fits(addr - seg.vaddr, length, seg.filesz))
            return bytes + seg.offset + (addr - seg.vaddr);
    }
    return nullptr;
}

const Symbol *Elf::defined(const std::string &name) const
{
    // The map holds positions in `symbols`, so reordering or erasing symbols after read_elf would
    // make it name the wrong ones.
    auto it = defined_.find(name);
    return it == defined_.end() ? nullptr : &symbols[it->second];
}

const Section *Elf::section(const std::string &name) const
{
    for (const auto &sec : sections)
        if (sec.name == name)
            return &sec;
    return nullptr;
}

Result<Elf> read_elf(const uint8_t *b, size_t size)
{
    // Zeroed because check_header can fail before filling it, and its fields are copied below
    // either way.
    Elf64_Ehdr h{};
    std::string why = check_header(b, size, &h);
    Elf elf;
    elf.bytes = b;
    elf.size = size;
    elf.type = h.e_type;
    elf.entry = h.e_entry;
    if (why.empty())
        why = read_sections(b, size, h, &elf.sections);
    if (why.empty())
        why = read_segments(b, size, h, &elf.segments);
    if (!why.empty())
        return failure<Elf>(why);
    auto r = read_tables(std::move(elf));
    if (!r.ok())
        return r;
    // The first definition wins: .symtab's full names before .dynsym's.
    for (size_t k = 0; k < r.value.symbols.size(); ++k) {
        const Symbol &s = r.value.symbols[k];
        // emplace leaves an existing entry alone, which is what keeps the first definition;
        // assigning through [] would keep the last.
        if (s.shndx != SHN_UNDEF && !s.name.empty())
            r.value.defined_.emplace(s.name, k);
    }
    return r;
}

Result<Elf> read_elf_file(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure<Elf>(std::string("cannot open it: ") + strerror(errno));
    struct stat st;
    // mmap refuses a length of zero, so an empty file is turned away here with a clearer message.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        close(fd);
        return failure<Elf>("not a regular, non-empty file");
    }
    size_t size = static_cast<size_t>(st.st_size);
    void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return failure<Elf>(std::string("cannot map it: ") + strerror(errno));
    // The handle exists before parsing starts, so the mapping is released on failure too. munmap
    // needs the length, hence the captured size. Copies of the Elf share the mapping, and the last
    // one to go unmaps it.
    std::shared_ptr<const void> hold(map, [size](const void *p) { munmap(const_cast<void *>(p), size); });
    auto r = read_elf(static_cast<const uint8_t *>(map), size);
    r.value.hold_ = hold;
    return r;
}

} // namespace sumcheck
