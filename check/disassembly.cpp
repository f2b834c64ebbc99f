/*
 * Reads a disassembly listing into functions made of instructions, and interprets their operands
 * as text. parse walks the lines: a heading opens a function, and each instruction line below it
 * goes through parse_insn, which takes off the prefixes and then either records a direct branch
 * target or splits the operands. Operands stay AT&T strings until gpr, vreg or mem is asked to
 * read one. These report a string they do not accept in their result and do not throw, so callers
 * must test it.
 */
#include "disassembly.h"

#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Splits at commas outside parentheses and drops blanks: "(%rax,%rcx,8), %xmm0" gives
// "(%rax,%rcx,8)" and "%xmm0". Empty input gives no operands.
std::vector<std::string> split_operands(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : s) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else if (c != ' ' && c != '\t') {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Written before the mnemonic; objdump prints padding such as `data16 cs nopw`
// and control-flow hints such as `bnd jmp` and `notrack call` this way.
bool is_prefix(const std::string &w)
{
    static const std::set<std::string> prefixes{"cs",    "ds",     "es",     "ss",     "fs",   "gs",
                                                "rep",   "repz",   "repnz",  "repe",   "repne", "bnd",
                                                "notrack", "lock", "data16", "data32", "addr32", "rex",
                                                "rex.W", "rex.R", "rex.X", "rex.B", "rex.WB", "rex.WR",
                                                "rex.WX", "rex.RB", "rex.RX", "rex.XB", "rex.WRX",
                                                "rex.WRB", "rex.WXB", "rex.RXB", "rex.WRXB"};
    return prefixes.count(w) != 0;
}

// Every name of the sixteen general registers, by width.
struct GprNames {
    const char *q, *d, *w, *b, *h;
};
// A row's position is the register number that Gpr carries and gpr_name takes back, so the order
// must not change. Registers without a high-byte name have a null there.
const GprNames gpr_table[gpr_count] = {
    {"rax", "eax", "ax", "al", "ah"},     {"rcx", "ecx", "cx", "cl", "ch"},     {"rdx", "edx", "dx", "dl", "dh"},
    {"rbx", "ebx", "bx", "bl", "bh"},     {"rsp", "esp", "sp", "spl", nullptr}, {"rbp", "ebp", "bp", "bpl", nullptr},
    {"rsi", "esi", "si", "sil", nullptr}, {"rdi", "edi", "di", "dil", nullptr}, {"r8", "r8d", "r8w", "r8b", nullptr},
    {"r9", "r9d", "r9w", "r9b", nullptr}, {"r10", "r10d", "r10w", "r10b", nullptr}, {"r11", "r11d", "r11w", "r11b", nullptr},
    {"r12", "r12d", "r12w", "r12b", nullptr}, {"r13", "r13d", "r13w", "r13b", nullptr},
    {"r14", "r14d", "r14w", "r14b", nullptr}, {"r15", "r15d", "r15w", "r15b", nullptr},
};

} // namespace

// Matches the whole operand, percent sign included: "%eax" gives number 0 with 32 bits, and "%ah"
// number 0 with 8 bits and the high-byte mark. Anything else gives a default Gpr, which mem
// recognizes by its negative number.
Gpr gpr(const std::string &op)
{
    static const std::map<std::string, Gpr> names = [] {
        std::map<std::string, Gpr> m;
        for (int k = 0; k < gpr_count; ++k) {
            const GprNames &n = gpr_table[k];
            m[std::string("%") + n.q] = Gpr{k, 64, false};
            m[std::string("%") + n.d] = Gpr{k, 32, false};
            m[std::string("%") + n.w] = Gpr{k, 16, false};
            m[std::string("%") + n.b] = Gpr{k, 8, false};
            if (n.h)
                m[std::string("%") + n.h] = Gpr{k, 8, true};
        }
        return m;
    }();
    auto f = names.find(op);
    return f == names.end() ? Gpr{} : f->second;
}

const char *gpr_name(int num) { return num >= 0 && num < gpr_count ? gpr_table[num].q : "?"; }

// The width is dropped, so "%xmm3" and "%ymm3" both give 3. At most two digits are read, and
// numbers from 32 up are refused. Any suffix, such as a mask in braces, gives -1.
int vreg(const std::string &op)
{
    if (op.size() < 5 || op[0] != '%' || (op[1] != 'x' && op[1] != 'y' && op[1] != 'z') || op.compare(2, 2, "mm") != 0)
        return -1;
    int n = 0;
    for (size_t k = 4; k < op.size(); ++k) {
        if (op[k] < '0' || op[k] > '9' || k > 5)
            return -1;
        n = n * 10 + (op[k] - '0');
    }
    return n < 32 ? n : -1;
}

// Takes an AT&T memory operand apart: "%fs:-0x8(%rax,%rcx,8)" gives segment "fs", displacement
// "-0x8", base 0, index 1 and scale 8. `ok` is set only once everything has been accepted; after
// an early return some fields may already be filled, so test it first.
Mem mem(const std::string &operand)
{
    Mem m;
    std::string op = operand;
    // A star marks the operand of an indirect jump or call and is not part of the address.
    if (!op.empty() && op[0] == '*')
        op = op.substr(1);
    size_t colon = op.find(':');
    if (colon != std::string::npos && op[0] == '%') {
        m.seg = op.substr(1, colon - 1);
        op = op.substr(colon + 1);
    }
    size_t open = op.find('(');
    if (open == std::string::npos) {
        // An absolute address: only a displacement.
        m.disp = op;
        m.ok = !op.empty() && op[0] != '%' && op[0] != '$';
        return m;
    }
    m.disp = op.substr(0, open);
    size_t close = op.find(')', open);
    // The closing parenthesis must end the operand, so one with a broadcast or mask suffix is
    // refused.
    if (close == std::string::npos || close + 1 != op.size())
        return m;
    std::vector<std::string> parts;
    std::string inner = op.substr(open + 1, close - open - 1), cur;
    for (char c : inner) {
        if (c == ',')
            parts.push_back(cur), cur.clear();
        else
            cur += c;
    }
    // Pushed even when empty, so parts[0] exists in every case; "(,%rcx,8)" has an empty first
    // part and thus no base.
    parts.push_back(cur);
    if (parts.size() > 3)
        return m;
    if (!parts[0].empty()) {
        if (parts[0] == "%rip")
            m.rip = true;
        else if ((m.base = gpr(parts[0]).num) < 0 || gpr(parts[0]).bits != 64)
            return m;
    }
    if (parts.size() >= 2 && !parts[1].empty()) {
        Gpr g = gpr(parts[1]);
        if (g.num < 0 || g.bits != 64)
            return m;
        m.index = g.num;
    }
    if (parts.size() == 3) {
        if (parts[2] != "1" && parts[2] != "2" && parts[2] != "4" && parts[2] != "8")
            return m;
        m.scale = parts[2][0] - '0';
    }
    m.ok = true;
    return m;
}

// A bare number such as 0x404010 is an absolute address and counts as memory.
bool is_mem(const std::string &op) { return op.find('(') != std::string::npos || (!op.empty() && op[0] != '%' && op[0] != '$'); }
bool is_imm(const std::string &op) { return !op.empty() && op[0] == '$'; }
bool starts(const std::string &s, const char *p) { return s.compare(0, strlen(p), p) == 0; }

std::string hex(unsigned long a)
{
    char b[32];
    snprintf(b, sizeof b, "0x%lx", a);
    return b;
}

std::string at(const Insn &i) { return i.mnem + " at " + hex(i.addr); }

bool is_call(const Insn &i) { return starts(i.mnem, "call"); }
bool is_jump(const Insn &i) { return !i.mnem.empty() && i.mnem[0] == 'j'; }
bool is_uncond_jump(const Insn &i) { return i.mnem == "jmp" || i.mnem == "jmpq"; }
// Unconditional jumps are not included, although execution does not fall through them either;
// is_uncond_jump covers those.
bool ends_flow(const Insn &i) { return starts(i.mnem, "ret") || i.mnem == "ud2" || i.mnem == "hlt"; }
bool calls(const Insn &i, const std::string &fn)
{
    // The "@" keeps longer names apart: for "foo", "foo@plt" matches and "foobar" does not.
    return is_call(i) && (i.sym == fn || starts(i.sym, (fn + "@").c_str()));
}
// The mangled name of sum2(unsigned long, double const*). The dot admits clones the compiler makes
// of it, such as "_Z4sum2mPKd.constprop.0".
bool is_kernel_symbol(const std::string &s) { return s == "_Z4sum2mPKd" || starts(s, "_Z4sum2mPKd."); }
bool calls_kernel(const Insn &i) { return is_call(i) && is_kernel_symbol(i.sym); }

Insn parse_insn(const std::string &text, const std::string &comment)
{
    // Must match the whole operand text, so `jmp *%rax` is left to the operand splitter. The name
    // keeps its offset: "401150 <main+0x1a>" gives "main+0x1a", which is not mistaken for the
    // start of main.
    static const std::regex target(R"(^([0-9a-f]+) <([^>]+)>$)");
    // Stops at a plus sign, so unlike `target` it drops the offset.
    static const std::regex named(R"(<([^>+]+)(\+0x[0-9a-f]+)?>)");
    Insn i;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        // The first word that is not a prefix is the mnemonic. A line of prefixes alone leaves the
        // mnemonic empty.
        if (!is_prefix(w)) {
            i.mnem = w;
            break;
        }
        i.prefixes.push_back(w);
    }
    std::string rest;
    std::getline(words, rest);
    size_t b = rest.find_first_not_of(" \t"), e = rest.find_last_not_of(" \t");
    rest = b == std::string::npos ? "" : rest.substr(b, e - b + 1);
    std::smatch t;
    bool branch = is_jump(i) || is_call(i);
    if (branch && std::regex_match(rest, t, target)) {
        i.direct = true;
        i.target = std::stoul(t[1], nullptr, 16);
        i.sym = t[2];
    } else {
        i.ops = split_operands(rest);
    }
    // A call through the GOT names its function only in the comment.
    if (i.sym.empty() && std::regex_search(comment, t, named))
        i.sym = t[1];
    return i;
}

std::map<std::string, Function> parse(const std::string &text)
{
    static const std::regex head(R"(^([0-9a-f]+) <([^>]+)>:$)");
    // Everything after the first tab is taken as the instruction, so the listing must come without
    // the column of code bytes; otherwise the first byte would be read as the mnemonic.
    static const std::regex line(R"(^\s*([0-9a-f]+):\t(.*)$)");
    std::map<std::string, Function> fs;
    Function *f = nullptr;
    std::istringstream in(text);
    std::string l;
    std::smatch m;
    while (std::getline(in, l)) {
        if (std::regex_match(l, m, head)) {
            // std::map does not move its elements, so `f` stays valid as functions are added. A
            // repeated heading returns to the same entry, and its instructions are appended there.
            f = &fs[m[2]];
            f->name = m[2];
            continue;
        }
        // Skips instruction lines before the first heading, and blank lines and section titles
        // anywhere.
        if (!f || !std::regex_match(l, m, line))
            continue;
        std::string body = m[2], comment;
        // The comment is cut off before the operands are split, but kept for parse_insn, which may
        // find a symbol name in it.
        size_t hash = body.find('#');
        if (hash != std::string::npos) {
            comment = body.substr(hash + 1);
            body = body.substr(0, hash);
        }
        Insn i = parse_insn(body, comment);
        i.addr = std::stoul(m[1], nullptr, 16);
        f->code.push_back(i);
    }
    return fs;
}
