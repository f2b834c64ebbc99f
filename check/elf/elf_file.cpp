/*
 * Reads an x86-64 ELF file into an Elf and answers address and name queries on it. read_elf checks
 * the header first, then collects sections and segments, then symbols and relocations, and each
 * stage relies on bounds the stage before it has proved. Errors travel as strings, with "" for
 * success, until read_elf turns them into a failed Result. The triage functions are a separate,
 * lighter path: they read headers through a descriptor without mapping the file, and word their
 * answers for a user. The Elf only points into the file's bytes, so read_elf_file ties the
 * mapping's lifetime to it.
 */
#include "elf_file.h"

#include <elf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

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
    // The subtraction cannot underflow because offset <= size is tested first. Offset
    // 0xfffffffffffffff0 with length 0x20 would sum to 0x10 and seem to fit; here it fails at
    // once. An empty range at the very end fits.
    return offset <= size && length <= size - offset;
}

// Copies the bytes out because a header in the file may lie at an address not aligned for T. The
// caller must already know that sizeof(T) bytes are there.
template <class T>
T load(const uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A NUL-terminated name at `index` in a string table, or "" when it runs
// past the table.
std::string name_at(const uint8_t *file, const Section &table, uint64_t index)
{
    // Also keeps table.size - index below from wrapping around.
    if (index >= table.size)
        return "";
    // An index may point into the middle of a string: in a table holding "\0main\0", index 1 gives
    // "main" and index 3 gives "in".
    const char *start = reinterpret_cast<const char *>(file + table.offset + index);
    const void *end = std::memchr(start, 0, table.size - index);
    return end ? std::string(start, static_cast<const char *>(end)) : "";
}

// Fills *h once the size and magic are right, so a later refusal still leaves the loaded header
// there. The readers below use its offsets, counts and entry sizes without testing them again.
std::string check_header(const uint8_t *b, size_t size, Elf64_Ehdr *h)
{
    if (size < sizeof(Elf64_Ehdr) || std::memcmp(b, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    *h = load<Elf64_Ehdr>(b);
    if (h->e_ident[EI_CLASS] != ELFCLASS64 || h->e_ident[EI_DATA] != ELFDATA2LSB || h->e_machine != EM_X86_64)
        return "not an x86-64 ELF file";
    if (h->e_type != ET_EXEC && h->e_type != ET_DYN)
        return "not an executable (an object file or a core dump)";
    // The readers step through the tables by sizeof, so an entry size that differs would put every
    // entry after the first at the wrong place.
    if (h->e_shnum && h->e_shentsize != sizeof(Elf64_Shdr))
        return "section headers of an unexpected size";
    if (h->e_phnum && h->e_phentsize != sizeof(Elf64_Phdr))
        return "program headers of an unexpected size";
    // For 31 sections this asks for 31 * 64 = 1984 bytes at e_shoff.
    if (!fits(h->e_shoff, uint64_t(h->e_shnum) * sizeof(Elf64_Shdr), size))
        return "section headers past the end of the file";
    if (!fits(h->e_phoff, uint64_t(h->e_phnum) * sizeof(Elf64_Phdr), size))
        return "program headers past the end of the file";
    // read_sections indexes its vector with e_shstrndx unchecked, and this test is what allows
    // that.
    if (h->e_shnum && h->e_shstrndx >= h->e_shnum)
        return "no table of section names";
    return "";
}

// Each entry of a table of headers that check_header found within the file,
// given to `take` with its index; the first reason `take` gives that an
// entry is wrong, or "".
template <class Header, class F> std::string each_header(const uint8_t *b, uint64_t offset, unsigned count, F take)
{
    // Each entry is loaded as a copy, and the first complaint ends the walk, so `take` may already
    // have stored the entries before the bad one.
    for (unsigned k = 0; k < count; ++k) {
        std::string why = take(load<Header>(b + offset + uint64_t(k) * sizeof(Header)), k);
        if (!why.empty())
            return why;
    }
    return "";
}

// "section 3 lies past the end of the file": an entry named by its index.
std::string entry_problem(const char *what, unsigned k, const char *how)
{
    return std::string(what) + " " + std::to_string(k) + " " + how;
}

// Works in two passes: the names lie in one of the sections being read, so name offsets are set
// aside until that section's own extent is known.
std::string read_sections(const uint8_t *b, size_t size, const Elf64_Ehdr &h, std::vector<Section> *out)
{
    std::vector<uint32_t> name_offsets;
    std::string why = each_header<Elf64_Shdr>(b, h.e_shoff, h.e_shnum, [&](const Elf64_Shdr &s, unsigned k) {
        Section sec;
        sec.type = s.sh_type;
        sec.flags = s.sh_flags;
        sec.addr = s.sh_addr;
        sec.offset = s.sh_offset;
        sec.size = s.sh_size;
        sec.entsize = s.sh_entsize;
        sec.link = s.sh_link;
        sec.info = s.sh_info;
        // A NOBITS section such as .bss takes no room in the file, so its size may rightly exceed
        // what the file holds.
        if (sec.type != SHT_NOBITS && !fits(sec.offset, sec.size, size))
            return entry_problem("section", k, "lies past the end of the file");
        out->push_back(sec);
        name_offsets.push_back(s.sh_name);
        return std::string();
    });
    // With no sections, check_header has not tested e_shstrndx, and the lookup below would index
    // an empty vector.
    if (!why.empty() || out->empty())
        return why;
    const Section &names = (*out)[h.e_shstrndx];
    // Being a string table also means it is not NOBITS, so its extent was checked above and
    // name_at stays inside the file.
    if (names.type != SHT_STRTAB)
        return "the table of section names is not a string table";
    for (size_t k = 0; k < out->size(); ++k)
        (*out)[k].name = name_at(b, names, name_offsets[k]);
    return "";
}

// Keeps segments of other types too, since interpreted() looks for PT_INTERP; the address lookups
// therefore filter on PT_LOAD themselves.
std::string read_segments(const uint8_t *b, size_t size, const Elf64_Ehdr &h, std::vector<Segment> *out)
{
    return each_header<Elf64_Phdr>(b, h.e_phoff, h.e_phnum, [&](const Elf64_Phdr &p, unsigned k) {
        Segment seg;
        seg.type = p.p_type;
        seg.flags = p.p_flags;
        seg.offset = p.p_offset;
        seg.vaddr = p.p_vaddr;
        seg.filesz = p.p_filesz;
        seg.memsz = p.p_memsz;
        // Only loaded segments are checked, because code() and data() form pointers from no
        // others.
        if (seg.type == PT_LOAD && !fits(seg.offset, seg.filesz, size))
            return entry_problem("segment", k, "lies past the end of the file");
        if (seg.type == PT_LOAD && seg.vaddr + seg.filesz < seg.vaddr)
            return entry_problem("segment", k, "wraps around the address space");
        out->push_back(seg);
        return std::string();
    });
}

// A symbol table's linked string table, or nullptr if the link is wrong.
const Section *strings_of(const std::vector<Section> &sections, const Section &table)
{
    // The link comes straight from the file, so it is tested before it is used as an index.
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
    // The division drops a partial entry at the end: 100 bytes hold four 24-byte symbols, and the
    // last 4 bytes are ignored.
    for (uint64_t k = 0; k < table.size / sizeof(Elf64_Sym); ++k) {
        auto s = load<Elf64_Sym>(b + table.offset + k * sizeof(Elf64_Sym));
        Symbol sym;
        sym.name = name_at(b, *strings, s.st_name);
        sym.value = s.st_value;
        sym.size = s.st_size;
        // st_info packs both fields into one byte: 0x12 is type 2 (STT_FUNC) and binding 1
        // (STB_GLOBAL).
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
    // Tested before `strings`, so that a table linked to something other than dynamic symbols is
    // passed over, not reported as malformed.
    if (table.type != SHT_DYNSYM)
        return ""; // a static build's own relocations: they import nothing
    if (!strings || table.entsize != sizeof(Elf64_Sym))
        return "relocations '" + rela.name + "' name no dynamic symbols";
    for (uint64_t k = 0; k < rela.size / sizeof(Elf64_Rela); ++k) {
        auto r = load<Elf64_Rela>(b + rela.offset + k * sizeof(Elf64_Rela));
        auto kind = ELF64_R_TYPE(r.r_info);
        // The symbol index is the high half of r_info and the type the low half: 0x300000007 is
        // symbol 3 with type 7, a JUMP_SLOT.
        uint64_t index = ELF64_R_SYM(r.r_info);
        // Names no symbol, so it is handled before the index is looked at. With offset 0x3db8 and
        // addend 0x1130, relative[0x3db8] becomes 0x1130.
        if (kind == R_X86_64_RELATIVE) {
            elf->relative[r.r_offset] = static_cast<uint64_t>(r.r_addend);
            continue;
        }
        if (kind != R_X86_64_JUMP_SLOT && kind != R_X86_64_GLOB_DAT) {
            // R_X86_64_NONE writes nothing, so its offset must not be recorded as a changed place.
            if (kind != R_X86_64_NONE)
                elf->relocated.insert(r.r_offset);
            continue;
        }
        if (index >= table.size / sizeof(Elf64_Sym))
            return "a relocation names a symbol past its table";
        auto s = load<Elf64_Sym>(b + table.offset + index * sizeof(Elf64_Sym));
        (*out)[r.r_offset] = name_at(b, *strings, s.st_name);
        // Such a slot is in `imports` as well; this set only marks that it may stay 0.
        if (ELF64_ST_BIND(s.st_info) == STB_WEAK && s.st_shndx == SHN_UNDEF)
            elf->weak_imports.insert(r.r_offset);
    }
    return "";
}

// A static build has 0.5 MB of code; objdump prints some 9 bytes of text for
// each, so a file with far more code is no build of this program, and would
// hold more than the check reads.
const uint64_t max_code = 4ull << 20;

// The machine an ELF header names, as a user would know it: nobody reads
// "e_machine 183" as AArch64.
std::string machine_name(unsigned machine)
{
    static const std::map<unsigned, const char *> names{
        {2, "SPARC"},       {3, "x86 (i386)"},   {8, "MIPS"},      {20, "PowerPC"},      {21, "64-bit PowerPC"},
        {22, "IBM S/390"},  {40, "ARM"},         {43, "SPARC V9"}, {50, "IA-64"},        {62, "x86-64"},
        {183, "AArch64"},   {243, "RISC-V"},     {247, "BPF"},     {258, "LoongArch"}};
    auto n = names.find(machine);
    return n != names.end() ? n->second : "an unknown machine (e_machine " + std::to_string(machine) + ")";
}

// The identification bytes and e_machine, which lie at the same place in
// either class: what the file is for, or "" when it is a 64-bit
// little-endian file and the rest of its header can be read as one.
std::string foreign_header(const unsigned char *h, size_t got)
{
    // `got` may be less than a whole header, so each test below first makes sure that the bytes it
    // reads were read.
    if (got < SELFMAG || std::memcmp(h, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    if (got <= EI_DATA)
        return "a truncated ELF header";
    // e_machine is read in the file's own byte order, so that a foreign file
    // is named by its machine.
    unsigned machine = got >= 20 ? (unsigned)(h[EI_DATA] == ELFDATA2MSB ? h[18] << 8 | h[19] : h[18] | h[19] << 8) : 0;
    // e_machine ends at byte 20, so a shorter read names no machine. A 32-bit class with the
    // x86-64 machine number is the x32 ABI, which "x86-64" alone would hide.
    std::string of_machine = got < 20                                         ? ""
                             : h[EI_CLASS] == ELFCLASS32 && machine == EM_X86_64 ? " for the x32 ABI"
                                                                              : " for " + machine_name(machine);
    if (h[EI_CLASS] != ELFCLASS64)
        return h[EI_CLASS] == ELFCLASS32 ? "a 32-bit ELF file" + of_machine + ", not an x86-64 program"
                                         : "an ELF file of no known class";
    if (h[EI_DATA] != ELFDATA2LSB)
        return "a big-endian ELF file" + of_machine + ", not an x86-64 program";
    // Comes after the class test because a 32-bit ELF header is only 52 bytes: a tiny 32-bit file
    // should be called 32-bit, not truncated.
    if (got < sizeof(Elf64_Ehdr))
        return "a truncated ELF header (" + std::to_string(got) + " of 64 bytes)";
    if (machine != EM_X86_64)
        return "an ELF file" + of_machine + ", not an x86-64 program";
    return "";
}

// What the header's type says against a program.
std::string not_a_program(const Elf64_Ehdr &h)
{
    if (h.e_type == ET_REL)
        return "an object file, not a linked program";
    if (h.e_type == ET_CORE)
        return "a core dump, not a program";
    // A position-independent executable is ET_DYN too, so the type alone cannot tell it from a
    // library; the entry point decides.
    if (h.e_type == ET_DYN && h.e_entry == 0)
        return "a shared library with no entry point, not a program";
    if (h.e_type != ET_EXEC && h.e_type != ET_DYN)
        return "not an executable ELF file (e_type " + std::to_string(h.e_type) + ")";
    return "";
}

// The section headers read one at a time from the file, each section's
// extent checked against its size, and the code they hold counted.
std::string section_extents(int fd, const Elf64_Ehdr &h, uint64_t size)
{
    if (!fits(h.e_phoff, uint64_t(h.e_phnum) * h.e_phentsize, size))
        return "truncated: its program headers lie past the end of the file";
    // Entries larger than Elf64_Shdr are accepted here and stepped over by e_shentsize, whereas
    // check_header insists on the exact size.
    if (h.e_shnum == 0 || h.e_shentsize < sizeof(Elf64_Shdr) ||
        !fits(h.e_shoff, uint64_t(h.e_shnum) * h.e_shentsize, size))
        return "truncated: its section headers are missing or lie past the end of the file";
    uint64_t code = 0;
    std::vector<unsigned char> entry(h.e_shentsize);
    for (uint64_t k = 0; k < h.e_shnum; ++k) {
        off_t at = static_cast<off_t>(h.e_shoff + k * h.e_shentsize);
        if (pread(fd, entry.data(), entry.size(), at) != static_cast<ssize_t>(entry.size()))
            return "truncated: a section header cannot be read";
        auto s = load<Elf64_Shdr>(entry.data());
        // NULL and NOBITS headers describe no bytes in the file, so their offset and size are not
        // held against it.
        if (s.sh_type != SHT_NOBITS && s.sh_type != SHT_NULL && !fits(s.sh_offset, s.sh_size, size))
            return "truncated: section " + std::to_string(k) + " lies past the end of the file";
        if (s.sh_flags & SHF_EXECINSTR)
            code += s.sh_size;
    }
    // Exactly 4 MB still passes. The shift rounds down, so 5.5 MB is reported as 5 MB.
    if (code > max_code)
        return std::to_string(code >> 20) + " MB of code: not this program, whose code is a few KB";
    return "";
}

// Writes *entry only when it returns "", after both the type and the extents have passed.
std::string triage_open(int fd, uint64_t size, uint64_t *entry)
{
    unsigned char h[sizeof(Elf64_Ehdr)];
    ssize_t got = pread(fd, h, sizeof h, 0);
    if (got < 0)
        return std::string("cannot read it: ") + strerror(errno);
    std::string why = foreign_header(h, static_cast<size_t>(got));
    if (!why.empty())
        return why;
    // An empty answer from foreign_header means the full 64 bytes were read, so the whole struct
    // can be loaded.
    auto header = load<Elf64_Ehdr>(h);
    // The order matters: an object file is called one before its section table is examined.
    if (!(why = not_a_program(header)).empty() || !(why = section_extents(fd, header, size)).empty())
        return why;
    *entry = header.e_entry;
    return "";
}

// Takes the Elf by value and hands it back filled. The section list must not grow here, since the
// loop and the readers hold references into it.
Result<Elf> read_tables(Elf elf)
{
    std::string why;
    for (const auto &sec : elf.sections) {
        // A symbol or relocation table has a type other than NOBITS, so read_sections has already
        // bounded its bytes.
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

const uint8_t *Elf::code(uint64_t addr, size_t *available) const
{
    for (const auto &seg : segments) {
        // The limit is filesz, not memsz: zero-filled memory past the file content has no bytes to
        // point to.
        if (seg.type != PT_LOAD || !(seg.flags & PF_X) || addr < seg.vaddr || addr - seg.vaddr >= seg.filesz)
            continue;
        *available = seg.filesz - (addr - seg.vaddr);
        // For a segment with vaddr 0x2000, offset 0x1000 and filesz 0x200, address 0x2010 gives
        // file offset 0x1010 with 0x1f0 bytes available.
        return bytes + seg.offset + (addr - seg.vaddr);
    }
    *available = 0;
    return nullptr;
}

const uint8_t *Elf::data(uint64_t addr, size_t length) const
{
    for (const auto &seg : segments) {
        if (seg.type == PT_LOAD && addr >= seg.vaddr && fits(addr - seg.vaddr, length, seg.filesz))
            return bytes + seg.offset + (addr - seg.vaddr);
    }
    return nullptr;
}

const Segment *Elf::sole_segment(uint64_t addr, uint64_t size) const
{
    const Segment *holder = nullptr;
    for (const auto &seg : segments) {
        if (seg.type != PT_LOAD)
            continue;
        // Finds an overlap without adding, so nothing can wrap. For 16 bytes at 0x1ff8 and a
        // segment at 0x2000, the distance 8 is less than 16, so they meet. memsz is used because
        // zero-filled memory is mapped too.
        const bool reaches = addr >= seg.vaddr ? addr - seg.vaddr < seg.memsz : seg.vaddr - addr < size;
        if (!reaches)
            continue;
        if (holder)
            return nullptr;
        holder = &seg;
    }
    return holder;
}

const uint8_t *Elf::read_only(uint64_t addr, uint64_t size) const
{
    const Segment *seg = sole_segment(addr, size);
    // sole_segment accepts a range that merely touches the segment, so both ends are tested here:
    // the start against vaddr, the end against the file content.
    if (!seg || (seg->flags & PF_W) || addr < seg->vaddr || !fits(addr - seg->vaddr, size, seg->filesz))
        return nullptr;
    return data(addr, size);
}

const Symbol *Elf::defined(const std::string &name) const
{
    auto it = defined_.find(name);
    // The map holds indices, not pointers, so it stays right when the Elf is copied or moved.
    return it == defined_.end() ? nullptr : &symbols[it->second];
}

bool Elf::interpreted() const
{
    for (const auto &seg : segments)
        if (seg.type == PT_INTERP)
            return true;
    return false;
}

const Section *Elf::section(const std::string &name) const
{
    // When several sections share a name, the first in header order is returned.
    for (const auto &sec : sections)
        if (sec.name == name)
            return &sec;
    return nullptr;
}

Result<Elf> read_elf(const uint8_t *b, size_t size)
{
    // Zeroed because check_header may refuse the file before filling it, and type and entry are
    // read from it either way.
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
    // An empty file must be refused here because mmap fails on a length of 0.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        close(fd);
        return failure<Elf>("not a regular, non-empty file");
    }
    size_t size = static_cast<size_t>(st.st_size);
    void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so it can be closed before the result of mmap is
    // examined.
    close(fd);
    if (map == MAP_FAILED)
        return failure<Elf>(std::string("cannot map it: ") + strerror(errno));
    // Owns the mapping from here on, so it is unmapped even when read_elf fails. The deleter
    // captures the size because munmap needs it.
    std::shared_ptr<const void> hold(map, [size](const void *p) { munmap(const_cast<void *>(p), size); });
    auto r = read_elf(static_cast<const uint8_t *>(map), size);
    r.value.hold_ = hold;
    return r;
}

// Leaves the result of stat in *st for the caller; triage_elf takes the file's size from it.
std::string file_problem(const std::string &path, struct stat *st)
{
    if (stat(path.c_str(), st) != 0)
        return errno == ENOENT ? "no such file" : std::string("cannot read it: ") + strerror(errno);
    if (S_ISDIR(st->st_mode))
        return "a directory, not a file";
    if (!S_ISREG(st->st_mode))
        return "not a regular file";
    if (st->st_size == 0)
        return "an empty file";
    return "";
}

std::string triage_elf(const std::string &path, uint64_t *entry)
{
    struct stat st;
    std::string why = file_problem(path, &st);
    if (!why.empty())
        return why;
    // Opened only after file_problem has found a regular file: opening a FIFO for reading could
    // block until a writer came.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot read it: ") + strerror(errno);
    why = triage_open(fd, static_cast<uint64_t>(st.st_size), entry);
    close(fd);
    return why;
}

bool dynamically_linked(const std::string &path)
{
    auto elf = read_elf_file(path);
    return elf.ok() && elf.value.interpreted();
}

} // namespace sumcheck
