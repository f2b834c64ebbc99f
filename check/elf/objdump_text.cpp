#include "objdump_text.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

namespace sumcheck {

const char no_raw_bytes[] = "no instruction bytes in the text";

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A hexadecimal number at the start of `s` (at most 16 digits); advances `s`
// past it. False when there is none or it would not fit in 64 bits.
bool read_hex(std::string_view *s, uint64_t *v)
{
    size_t n = 0;
    *v = 0;
    while (n < s->size() && hex_digit((*s)[n]) >= 0) {
        if (n == 16)
            return false;
        *v = *v << 4 | static_cast<uint64_t>(hex_digit((*s)[n]));
        ++n;
    }
    s->remove_prefix(n);
    return n > 0;
}

// One byte as objdump prints it: two digits, then a space, a tab or the end.
bool read_byte(std::string_view *s, uint8_t *b)
{
    if (s->size() < 2 || hex_digit((*s)[0]) < 0 || hex_digit((*s)[1]) < 0 ||
        (s->size() > 2 && (*s)[2] != ' ' && (*s)[2] != '\t'))
        return false;
    *b = static_cast<uint8_t>(hex_digit((*s)[0]) << 4 | hex_digit((*s)[1]));
    s->remove_prefix(s->size() > 2 && (*s)[2] == ' ' ? 3 : 2);
    return true;
}

struct Reader {
    Elf elf;
    std::vector<uint8_t> code;
    std::vector<std::pair<uint64_t, std::string>> slots; // from comments
    std::vector<std::pair<uint64_t, std::string>> stubs; // a stub's slot, named from its `<name@plt>`
    std::map<uint64_t, std::string> relocations;          // from objdump -R's records, when given
    std::string function;                                 // the header the lines are under
    bool stub_seen = false;                               // its slot is already taken
    bool have_run = false;
    uint64_t run_end = 0;
    size_t with_bytes = 0, without_bytes = 0, line = 0;

    std::string fail(const std::string &why) const { return "line " + std::to_string(line) + ": " + why; }

    // `0000000000001139 <main>:`
    bool header(std::string_view s)
    {
        uint64_t addr;
        if (!read_hex(&s, &addr) || s.size() < 4 || s.substr(0, 2) != " <" || s.substr(s.size() - 2) != ">:")
            return false;
        std::string_view name = s.substr(2, s.size() - 4);
        function = std::string(name);
        stub_seen = false;
        // `<.text>:` in a stripped build names a section, not a function.
        if (!name.empty() && name[0] != '.') {
            Symbol sym;
            sym.name = std::string(name);
            sym.value = addr;
            sym.type = STT_FUNC;
            sym.bind = STB_GLOBAL;
            sym.shndx = 1;
            elf.symbols.push_back(std::move(sym));
        }
        return true;
    }

    // `# 4018 <clock@GLIBC_2.2.5>` after a stub's jump or a call through the
    // GOT: objdump names the slot from its dynamic relocation.
    void comment(std::string_view s)
    {
        size_t hash = s.rfind("# ");
        if (hash == std::string_view::npos)
            return;
        s.remove_prefix(hash + 2);
        uint64_t slot;
        if (!read_hex(&s, &slot) || s.size() < 3 || s.substr(0, 2) != " <" || s.back() != '>')
            return;
        std::string_view name = s.substr(2, s.size() - 3);
        // A stripped build's stubs name no slot, but their headers name the
        // import: `<clock@plt>:` jumps through clock's slot.
        if (!stub_seen && function.size() > 4 && function.compare(function.size() - 4, 4, "@plt") == 0 &&
            function.find_first_of("+-") == std::string::npos) {
            stubs.emplace_back(slot, function.substr(0, function.size() - 4));
            stub_seen = true;
        }
        size_t at = name.find('@');
        if (at == 0 || at == std::string_view::npos || name.find('+') != std::string_view::npos ||
            name.substr(at) == "@plt")
            return;
        slots.emplace_back(slot, std::string(name.substr(0, at)));
    }

    // `    1139:\t55                   \tpush   %rbp`, or a continuation line
    // of bytes alone, as objdump without -w wraps a long instruction.
    std::string instruction(std::string_view s)
    {
        uint64_t addr;
        if (!read_hex(&s, &addr))
            return fail("an address too large for x86-64");
        if (s.size() < 2 || s[0] != ':' || s[1] != '\t')
            return fail("not an instruction line of objdump -d");
        s.remove_prefix(2);
        size_t start = code.size();
        uint8_t b;
        while (read_byte(&s, &b))
            code.push_back(b);
        size_t n = code.size() - start;
        if (n == 0) {
            ++without_bytes;
            return "";
        }
        ++with_bytes;
        if (addr + n < addr)
            return fail("code that runs past the end of the address space");
        if (!have_run || addr != run_end) {
            if (have_run && addr < run_end)
                return fail("an address below the code before it: not one objdump -d listing");
            Segment seg;
            seg.type = PT_LOAD;
            seg.flags = PF_R | PF_X;
            seg.offset = start;
            seg.vaddr = addr;
            elf.segments.push_back(seg);
            have_run = true;
        }
        Segment &seg = elf.segments.back();
        seg.filesz = seg.memsz = seg.filesz + n;
        run_end = addr + n;
        comment(s);
        return "";
    }

    // `0000000000003fd8 R_X86_64_GLOB_DAT  __libc_start_main@GLIBC_2.34`, as
    // objdump -R lists the dynamic relocations: the slots exactly as the
    // file names them.
    bool relocation(std::string_view s)
    {
        uint64_t slot;
        if (!read_hex(&s, &slot) || s.compare(0, 10, " R_X86_64_") != 0)
            return false;
        s.remove_prefix(10);
        size_t end = s.find(' ');
        if (end == std::string_view::npos)
            return false;
        std::string_view kind = s.substr(0, end), name = s.substr(end);
        name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
        name = name.substr(0, name.find('@'));
        if ((kind == "JUMP_SLOT" || kind == "GLOB_DAT") && !name.empty())
            relocations[slot] = std::string(name);
        return true;
    }

    std::string read_line(std::string_view s)
    {
        if (!s.empty() && s.back() == '\r')
            s.remove_suffix(1);
        if (!s.empty() && hex_digit(s[0]) >= 0 && s.find(" <") != std::string_view::npos && s.back() == ':') {
            if (!header(s))
                return fail("not a function header of objdump -d");
            return "";
        }
        // objdump pads an address to eight columns; one of 16 digits has no
        // space before it, but a tab after its colon like any other.
        size_t lead = s.find_first_not_of(' ');
        if (lead != std::string_view::npos && hex_digit(s[lead]) >= 0) {
            std::string_view rest = s.substr(lead);
            size_t colon = rest.find(':');
            if (colon != std::string_view::npos && colon > 0 &&
                (lead > 0 || (colon + 1 < rest.size() && rest[colon + 1] == '\t'))) {
                bool address = true;
                for (size_t k = 0; k < colon; ++k)
                    address = address && hex_digit(rest[k]) >= 0;
                if (address)
                    return instruction(rest);
            }
        }
        if (relocation(s))
            return "";
        if (s.compare(0, 14, "start address ") == 0) {
            std::string_view v = s.substr(14);
            if (v.compare(0, 2, "0x") == 0)
                v.remove_prefix(2);
            if (!read_hex(&v, &elf.entry))
                return fail("a start address that is not a number");
        }
        // Anything else (the file's name and format, section titles, `...`
        // for skipped zeros, blank lines) carries nothing the model uses.
        return "";
    }
};

} // namespace

Result<Elf> read_objdump_text(const char *text, size_t size)
{
    auto r = std::make_shared<Reader>();
    std::string_view all(text, size);
    for (size_t b = 0; b < all.size();) {
        size_t e = all.find('\n', b);
        if (e == std::string_view::npos)
            e = all.size();
        ++r->line;
        std::string why = r->read_line(all.substr(b, e - b));
        if (!why.empty())
            return failure<Elf>(why);
        b = e + 1;
    }
    if (r->with_bytes == 0)
        return failure<Elf>(r->without_bytes ? no_raw_bytes : "no instructions: not the output of objdump -d");
    if (r->without_bytes)
        return failure<Elf>("instruction lines without bytes (" + std::to_string(r->without_bytes) +
                            ") among lines with them (" + std::to_string(r->with_bytes) +
                            "): not one objdump -d listing");
    Elf &elf = r->elf;
    elf.type = ET_DYN;
    elf.bytes = r->code.data();
    elf.size = r->code.size();
    if (!r->relocations.empty()) {
        elf.imports = std::move(r->relocations);
    } else {
        // A comment's name first, then a stub's; a GOT slot is data, never code.
        size_t available;
        for (auto *named : {&r->slots, &r->stubs})
            for (auto &slot : *named)
                if (!elf.code(slot.first, &available))
                    elf.imports.emplace(slot.first, slot.second);
    }
    if (!elf.entry)
        for (const auto &s : elf.symbols)
            if (s.name == "_start")
                elf.entry = s.value;
    for (size_t k = 0; k < elf.symbols.size(); ++k)
        elf.defined_.emplace(elf.symbols[k].name, k);
    Elf out = std::move(r->elf);
    out.hold_ = std::shared_ptr<const void>(r, r->code.data());
    return success(std::move(out));
}

} // namespace sumcheck
