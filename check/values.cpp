#include "values.h"

#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <vector>

// --- the table ----------------------------------------------------------------
//
// Every instruction the check understands, in one table: the first row whose
// mnemonics (a regular expression over the whole mnemonic, prefixes dropped)
// match, and whose condition on the operands holds, gives its class. A
// mnemonic in no row is NotInTable, and a region holding one is not understood.
// What each class reads and writes (step() and effects() below):
//   Padding, VectorUpper  nothing.
//   Branch                the flags (conditional); control flow is flow.cpp's.
//   Call                  clobbers the caller-saved registers; the kernel leaves its sum in %xmm0.
//   Compare               reads its operands, writes the flags.
//   IntMove, Address      write their destination from the source or the address:
//                         a pointer stays one, an index or count stays an integer.
//   IntArith              reads source and destination, writes the destination and the flags.
//   Frame                 push: a store; pop: a value back from the stack.
//   VectorZero            +0.0 in its register: where a sum starts.
//   VectorMove            an element from memory, or a register's value moved
//                         between registers or lanes; into a general register, a copy.
//   FpAdd                 the doubling (x + x), the chain's add, or a fault of the sum.
//   FusedMultiplyAdd, OtherFp, IntegerVector, OtherWork
//                         rejected, with the problem the class names.
// Integer classes are judged by their results as well: one that neither walks
// the array, nor ends a loop, nor feeds a call, a store or what the region
// leaves (the start reading, the sum) is IntegerWork. So are loads into vector
// registers: elements that no add into the sum uses are OtherWorkInTimedRegion.
//
// To add an instruction: find the row whose class does what it does and add its
// mnemonic there, or add a row above the one that would otherwise catch it;
// then add a shape under tests/shapes that shows it.

namespace {

enum class When {
    Always,
    AxAx,          // exactly `%ax,%ax`: the two-byte nop
    SameVectors,   // every operand the same vector register: a zero idiom
    VectorOperand, // some operand a vector register
    OneOperand,    // a single operand
};

struct Row {
    const char *mnemonics;
    When when;
    Class cls;
};

const Row table[] = {
    // Padding: objdump prints every form of nop, with any operand and prefix.
    {"nop[wlq]?", When::Always, Class::Padding},
    {"xchg[wq]?", When::AxAx, Class::Padding},
    {"endbr64", When::Always, Class::Padding},
    {"vzeroupper", When::Always, Class::VectorUpper},
    // Control.
    {"j[a-z]+", When::Always, Class::Branch},
    {"call[q]?", When::Always, Class::Call},
    {"ret[q]?", When::Always, Class::Return},
    // General registers: the index or pointer, the bound, the count, the
    // start reading, and keeping what a call would clobber.
    {"(cmp|test)[bwlq]?", When::Always, Class::Compare},
    {"mov[dq]", When::VectorOperand, Class::VectorMove},
    {"mov[bwlq]?|movabs[q]?|movz[bw][wlq]|movs[bw][wlq]|movslq", When::Always, Class::IntMove},
    {"lea[wlq]?", When::Always, Class::Address},
    // imul with one operand multiplies into %rdx:%rax (see widening()).
    {"imul[bwlq]?", When::OneOperand, Class::OtherWork},
    {"(add|sub|adc|sbb|and|or|xor|inc|dec|neg|not|shl|sal|shr|sar|rol|ror|imul)[bwlq]?", When::Always, Class::IntArith},
    {"push[q]?|pop[q]?", When::Always, Class::Frame},
    // Vector registers: where the sum starts, the elements, the lanes.
    {"v?(xorpd|xorps|pxor|pxord|pxorq)", When::SameVectors, Class::VectorZero},
    {"v?(mov(apd|aps|upd|ups|sd|ss|q|dqa|dqu|dqa32|dqa64|dqu32|dqu64|hlps|lhps|ddup)|unpck[hl]pd|shufpd|shuff64x2|pshufd|"
     "psrldq|permilpd|permpd|permq|perm2f128|align[qd]|extract[fi](128|64x2|64x4|32x4|32x8)|insert[fi](128|64x2|64x4)|"
     "broadcastsd|blendpd)",
     When::Always, Class::VectorMove},
    {"v?add[sp][ds]", When::Always, Class::FpAdd},
    {"vf(n)?m(add|sub).*", When::Always, Class::FusedMultiplyAdd},
    // Known other work: rejected by name, so that the report says what it is.
    {"v?(sub|mul|div|min|max|sqrt|hadd|hsub|addsub|rcp|rsqrt|round|dp|and|andn|or|xor)[sp][ds]|v?u?comis[sd]|v?cvt[a-z0-9]*",
     When::Always, Class::OtherFp},
    {"v?p(add|sub|mul|and|andn|or|xor|sll|srl|sra|max|min|abs|sad|madd|cmp|avg|sign|hadd|hsub)[a-z0-9]*", When::Always,
     Class::IntegerVector},
    {"f[a-z0-9]*|syscall|sysenter|int|int3|cpuid|rdtscp?|rdrand|rdseed|rdpmc|pause|xchg[bwlq]?|cmpxchg[a-z0-9]*|"
     "xadd[bwlq]?|mfence|lfence|sfence|clflush[a-z]*|mul[bwlq]?|div[bwlq]?|idiv[bwlq]?",
     When::Always, Class::OtherWork},
};

bool holds(When w, const Insn &i)
{
    switch (w) {
    case When::Always: return true;
    case When::AxAx: return i.ops.size() == 2 && i.ops[0] == "%ax" && i.ops[1] == "%ax";
    case When::SameVectors: {
        bool same = !i.ops.empty();
        for (auto &o : i.ops)
            same = same && vreg(o) >= 0 && vreg(o) == vreg(i.ops[0]) && o.find('{') == std::string::npos;
        return same;
    }
    case When::OneOperand: return i.ops.size() == 1;
    case When::VectorOperand:
        for (auto &o : i.ops)
            if (vreg(o) >= 0)
                return true;
        return false;
    }
    return false;
}

} // namespace

Class classify(const Insn &i)
{
    static const std::vector<std::regex> patterns = [] {
        std::vector<std::regex> p;
        for (const Row &r : table)
            p.emplace_back(std::string("^(") + r.mnemonics + ")$");
        return p;
    }();
    for (size_t k = 0; k < patterns.size(); ++k)
        if (std::regex_match(i.mnem, patterns[k]) && holds(table[k].when, i))
            return table[k].cls;
    return Class::NotInTable;
}

const char *class_name(Class c)
{
    switch (c) {
    case Class::Padding: return "Padding";
    case Class::VectorUpper: return "VectorUpper";
    case Class::Branch: return "Branch";
    case Class::Call: return "Call";
    case Class::Return: return "Return";
    case Class::Compare: return "Compare";
    case Class::IntMove: return "IntMove";
    case Class::Address: return "Address";
    case Class::IntArith: return "IntArith";
    case Class::Frame: return "Frame";
    case Class::VectorZero: return "VectorZero";
    case Class::VectorMove: return "VectorMove";
    case Class::FpAdd: return "FpAdd";
    case Class::FusedMultiplyAdd: return "FusedMultiplyAdd";
    case Class::OtherFp: return "OtherFp";
    case Class::IntegerVector: return "IntegerVector";
    case Class::OtherWork: return "OtherWork";
    case Class::NotInTable: return "NotInTable";
    }
    return "?";
}

namespace {

// --- what the registers hold ------------------------------------------------

// What a vector register holds, as far as the kernel is concerned.
enum class Val : unsigned char {
    Unknown, // nothing known yet: clobbered by a call, or never written
    Zero,    // +0.0, where a sum starts
    Restart, // +0.0 made after a sum already exists: where another pass starts
    Elem,    // loaded from memory: elements of the array
    Term,    // elements each added to itself: doubled terms, in any lanes
    Sum,     // the newest partial sum
    Stale,   // an older partial sum, superseded by a newer one
    Other,   // anything else
};

// A value a sum's register may hold: the start, a partial sum, a restart.
bool sumlike(Val x) { return x == Val::Zero || x == Val::Sum || x == Val::Stale || x == Val::Restart; }

Val join(Val a, Val b)
{
    if (a == b || b == Val::Unknown)
        return a;
    if (a == Val::Unknown)
        return b;
    // The sum's register holds the starting zero on entry to the loop and the
    // newest sum on the way back around: one sum.
    if ((a == Val::Zero && b == Val::Sum) || (a == Val::Sum && b == Val::Zero))
        return Val::Sum;
    // A restart, once on some path, stays: every pass after it is another one.
    if ((a == Val::Restart || b == Val::Restart) && sumlike(a) && sumlike(b))
        return Val::Restart;
    if (a == Val::Stale || b == Val::Stale)
        if (a == Val::Sum || b == Val::Sum || a == Val::Zero || b == Val::Zero)
            return Val::Stale;
    return Val::Other;
}

// What a general register holds.
struct GVal {
    enum Kind : unsigned char {
        Int,       // a count, an index, a bound: made from constants and integers
        Ptr,       // a pointer into `from`, or a register the region never writes
        Entry,     // what a register the region writes held on entry: an index or a pointer into `from`
        Reading,   // the start reading, as clock() returned it
        SumCopy,   // the sum, moved out of its vector register
        Data,      // loaded from memory other than the stack, or made from such
        Other,     // anything else: the stack pointer, what a call left, ...
    };
    Kind kind = Other;
    int from = -1; // Ptr and Entry: the origin, an index into Context::origins
    bool operator==(const GVal &o) const { return kind == o.kind && from == o.from; }
    bool operator!=(const GVal &o) const { return !(*this == o); }
};

GVal join(GVal a, GVal b)
{
    if (a == b)
        return a;
    // An index that starts at zero on one path and comes in from before on another.
    if (a.kind == GVal::Entry && b.kind == GVal::Int)
        return a;
    if (b.kind == GVal::Entry && a.kind == GVal::Int)
        return b;
    return GVal{GVal::Other, -1};
}

int join_origin(int a, int b) { return a == b || b == -1 ? a : a == -1 ? b : -2; }

constexpr int flags = gpr_count; // the flags, as one more register

struct State {
    bool reached = false;
    bool started = false;        // a sum has been started on some path to here
    bool reading_stored = false; // on every path, the start reading was kept in memory
    std::string reading_slot;    // where
    std::array<Val, 32> v{};
    std::array<int, 32> org{}; // the origin of the elements or terms a vector register holds
    std::array<GVal, gpr_count> g{};

    bool merge(const State &o)
    {
        if (!o.reached)
            return false;
        if (!reached) {
            *this = o;
            return true;
        }
        State before = *this;
        started = started || o.started;
        reading_stored = reading_stored && o.reading_stored && reading_slot == o.reading_slot;
        if (!reading_stored)
            reading_slot.clear();
        for (size_t k = 0; k < v.size(); ++k) {
            v[k] = join(v[k], o.v[k]);
            org[k] = join_origin(org[k], o.org[k]);
        }
        for (size_t k = 0; k < g.size(); ++k)
            g[k] = join(g[k], o.g[k]);
        return started != before.started || reading_stored != before.reading_stored ||
               reading_slot != before.reading_slot || v != before.v ||
               org != before.org || g != before.g;
    }
};

// Names of what pointers point into, interned.
struct Context {
    RegionKind kind;
    std::vector<std::string> origins;
    std::vector<std::pair<unsigned long, int>> absolute; // first address seen near here -> origin
    int origin(const std::string &name)
    {
        for (size_t k = 0; k < origins.size(); ++k)
            if (origins[k] == name)
                return (int)k;
        origins.push_back(name);
        return (int)origins.size() - 1;
    }
    // A program built without PIE names its static arrays by address: loads
    // within a page of one another are taken to read one object.
    int near(unsigned long a)
    {
        for (auto &x : absolute)
            if (a >= x.first ? a - x.first < 4096 : x.first - a < 4096)
                return x.second;
        int o = origin("static data at " + hex(a));
        absolute.push_back({a, o});
        return o;
    }
};

// Where a memory operand reads from.
struct Source {
    bool stack = false;
    int origin = -1; // -1, not on the stack: not followed
};

Source source(const std::string &op, const Insn &i, const State &s, Context &c)
{
    Mem m = mem(op);
    if (!m.ok)
        return {};
    if (!m.seg.empty())
        return {false, c.origin("%" + m.seg + ": thread data")};
    if (m.rip)
        return {false, c.origin("<" + (i.sym.empty() ? std::string("static data") : i.sym) + ">")};
    if (m.base == rsp)
        return {m.index < 0, -1};
    // A frame pointer's locals lie below it; the array's pointer is never read below.
    if (m.base == rbp && m.index < 0 && !m.disp.empty() && m.disp[0] == '-' && s.g[rbp].kind == GVal::Ptr)
        return {true, -1};
    GVal none{GVal::Int, -1};
    auto integer = [](GVal v) { return v.kind == GVal::Int || v.kind == GVal::Entry; };
    // Without PIE the displacement is the static array's address and the
    // registers are only an index: no offset into an object is this large.
    unsigned long disp = m.disp.empty() || m.disp[0] == '-' ? 0 : strtoul(m.disp.c_str(), nullptr, 16);
    if (disp >= 0x100000 && (m.base < 0 || integer(s.g[m.base])) && (m.index < 0 || integer(s.g[m.index])))
        return {false, c.near(disp)};
    GVal b = m.base >= 0 ? s.g[m.base] : none, x = m.index >= 0 ? s.g[m.index] : none;
    auto ptr = [](GVal v) { return v.kind == GVal::Ptr || v.kind == GVal::Entry; };
    if (m.index >= 0 && m.scale == 1 && ptr(x) && (m.base < 0 || integer(b)) && !(b.kind == GVal::Ptr && x.kind == GVal::Entry))
        return {false, x.from};
    if (m.base >= 0 && ptr(b) && (m.index < 0 || integer(x)))
        return {false, b.from};
    if (b.kind == GVal::Data || x.kind == GVal::Data)
        return {false, c.origin("a pointer loaded from memory")};
    return {};
}

// Which registers an instruction reads and writes, as bit sets over the
// general registers, the flags and the vector registers.
using Regs = unsigned long long;
constexpr int vfirst = gpr_count + 1; // the first vector register's bit
constexpr int reg_bits = vfirst + 32;

struct Effects {
    Regs reads = 0;       // what its result is made from
    Regs writes = 0;
    Regs needs = 0;       // read for a purpose of its own: an address, a branch, a call's arguments, a store, the sum
    bool integer = false; // its result must be needed, or it is integer work
    bool load = false;    // loads elements into a vector register: they must be needed, or it is other work
};

// xor or sub of a register with itself: zero, whatever it held.
bool int_zero_idiom(const Insn &i)
{
    return i.ops.size() == 2 && i.ops[0] == i.ops[1] && (starts(i.mnem, "xor") || starts(i.mnem, "sub"));
}

// Two-operand SSE forms whose destination is also a source.
bool merges(const Insn &i)
{
    static const std::regex forms(R"(^(unpckhpd|unpcklpd|shufpd|movhlps|movlhps|blendpd|psrldq)$)");
    return std::regex_match(i.mnem, forms);
}

// mul, imul, div and idiv with one operand only read it: they write %rdx:%rax,
// which no operand names.
bool widening(const Insn &i)
{
    static const std::regex forms(R"(^i?(mul|div)[bwlq]?$)");
    return i.ops.size() == 1 && std::regex_match(i.mnem, forms);
}

Regs bit(int r) { return r >= 0 ? 1ull << r : 0ull; }
Regs vbit(const std::string &op)
{
    int r = vreg(op.substr(0, op.find('{')));
    return r >= 0 ? 1ull << (vfirst + r) : 0ull;
}

Regs address_regs(const std::string &op)
{
    Mem m = mem(op);
    return m.ok ? bit(m.base) | bit(m.index) : 0;
}

Effects effects(const Insn &i, Class c)
{
    Effects e;
    auto reg = [&](const std::string &op) { return bit(gpr(op).num); };
    size_t n = i.ops.size();
    bool dst_mem = n && is_mem(i.ops.back());
    if (c != Class::Padding && c != Class::Address)
        for (auto &o : i.ops)
            if (is_mem(o))
                e.needs |= address_regs(o);
    switch (c) {
    case Class::Branch:
        if (!is_uncond_jump(i))
            e.needs |= bit(flags);
        for (auto &o : i.ops)
            e.needs |= reg(o);
        break;
    case Class::Call:
        e.writes = bit(flags);
        for (int r : caller_saved)
            e.writes |= bit(r);
        if (calls_kernel(i))
            e.needs |= bit(rdi) | bit(rsi);
        for (auto &o : i.ops)
            e.needs |= reg(o);
        break;
    case Class::Compare:
        for (auto &o : i.ops)
            e.reads |= reg(o);
        e.writes = bit(flags);
        e.integer = true;
        break;
    case Class::IntMove:
    case Class::Address:
    case Class::IntArith: {
        if (!n)
            break;
        Gpr d = gpr(i.ops.back());
        bool zero = c == Class::IntArith && int_zero_idiom(i);
        for (size_t k = 0; k + 1 < n; ++k)
            (dst_mem ? e.needs : e.reads) |= reg(i.ops[k]);
        if (c == Class::Address)
            e.reads |= address_regs(i.ops[0]);
        if (dst_mem)
            break; // a store: judged as one
        // Reads what it modifies, and a byte or word write keeps the rest.
        if ((c == Class::IntArith && !zero && n < 3) || (d.num >= 0 && d.bits < 32))
            e.reads |= bit(d.num);
        if (zero)
            e.reads = 0;
        e.writes = bit(d.num);
        if (c == Class::IntArith)
            e.writes |= bit(flags);
        e.integer = d.num >= 0;
        break;
    }
    case Class::Frame:
        if (n == 1 && starts(i.mnem, "push"))
            e.needs |= reg(i.ops[0]);
        else if (n == 1)
            e.writes |= reg(i.ops[0]);
        e.writes |= bit(rsp);
        break;
    case Class::VectorMove:
        // Between a general and a vector register.
        if (n && gpr(i.ops.back()).num >= 0) {
            e.writes = reg(i.ops.back());
            e.integer = true;
        }
        for (size_t k = 0; k + 1 < n; ++k)
            e.needs |= reg(i.ops[k]);
        break;
    case Class::OtherFp:
    case Class::OtherWork:
    case Class::NotInTable:
        if (widening(i)) {
            e.needs |= reg(i.ops[0]);
            e.writes |= bit(0) | bit(2) | bit(flags);
            break;
        }
        for (auto &o : i.ops)
            e.writes |= reg(o);
        e.writes |= bit(flags);
        break;
    default:
        for (auto &o : i.ops)
            e.needs |= reg(o);
        break;
    }
    // Moving the stack pointer is the frame's business, never integer work.
    if (e.writes & bit(rsp))
        e.integer = false;

    // The vector registers.
    Regs srcs = 0;
    for (size_t k = 0; k + 1 < n; ++k)
        srcs |= vbit(i.ops[k]);
    Regs dst = n ? vbit(i.ops.back()) : 0;
    switch (c) {
    case Class::Call:
        e.writes |= ~0ull << vfirst;
        break;
    case Class::Return:
        e.needs |= bit(vfirst); // the kernel's sum, in %xmm0
        break;
    case Class::VectorZero:
        e.writes |= dst;
        break;
    case Class::FpAdd:
        // An add into a sum is the kernel (or a fault of its own, named); a
        // doubling is needed only if its term is added.
        if (n >= 2 && i.ops[0] == i.ops[1])
            e.reads |= srcs | (n == 2 ? dst : 0);
        else
            e.needs |= srcs | (n == 2 ? dst : 0);
        e.writes |= dst;
        break;
    case Class::FusedMultiplyAdd:
    case Class::OtherFp:
    case Class::IntegerVector:
        e.needs |= srcs | dst;
        e.writes |= dst;
        break;
    case Class::VectorMove: {
        if (dst_mem) {
            e.needs |= srcs; // a store
            break;
        }
        bool masked = n && i.ops.back().find('{') != std::string::npos;
        e.reads |= srcs | (merges(i) || masked ? dst : 0);
        e.writes |= dst;
        bool from_mem = false;
        for (size_t k = 0; k + 1 < n; ++k)
            from_mem = from_mem || is_mem(i.ops[k]);
        e.load = dst && from_mem;
        break;
    }
    case Class::OtherWork:
    case Class::NotInTable:
        e.writes |= srcs | dst;
        break;
    default:
        break;
    }
    return e;
}

// Collects what the final walk over the region finds.
struct Findings {
    Verdict &verdict;
    std::string where;
    std::set<size_t> chain_adds;     // positions of additions that extend the sum
    std::map<size_t, int> chain_org; // position of such an add -> origin of its term
    std::set<size_t> kept;           // positions of stores that keep a result across a call
    std::vector<std::pair<size_t, int>> loads; // position -> origin, for loads not from the stack
    std::map<size_t, int> elem_org;            // position of a load of elements -> its origin
    std::set<std::pair<Problem, unsigned long>> seen;
    void problem(Problem p, const Insn &i, const std::string &why)
    {
        if (seen.insert({p, i.addr}).second)
            verdict.problems.push_back({p, why + " (" + at(i) + ", in " + where + ")"});
    }
};

GVal value_of(const std::string &op, const State &s)
{
    if (is_imm(op))
        return GVal{GVal::Int, -1};
    Gpr r = gpr(op);
    if (r.num < 0)
        return GVal{GVal::Other, -1};
    GVal v = s.g[r.num];
    if (r.bits == 64)
        return v;
    // A narrower name: an integer stays one, a pointer or a reading is cut short.
    if (r.bits == 32 && (v.kind == GVal::Int || v.kind == GVal::Entry))
        return GVal{GVal::Int, -1};
    return v.kind == GVal::Data ? v : GVal{GVal::Other, -1};
}

GVal arith(const std::string &mnem, GVal d, GVal s, bool unary)
{
    if (d.kind == GVal::Data || s.kind == GVal::Data)
        return GVal{GVal::Data, -1};
    bool pd = d.kind == GVal::Ptr || d.kind == GVal::Entry, ps = s.kind == GVal::Ptr || s.kind == GVal::Entry;
    bool id = d.kind == GVal::Int || d.kind == GVal::Entry, is = s.kind == GVal::Int || s.kind == GVal::Entry;
    if (starts(mnem, "inc") || starts(mnem, "dec") || starts(mnem, "neg") || starts(mnem, "not"))
        return (starts(mnem, "inc") || starts(mnem, "dec")) && pd ? d : id ? GVal{GVal::Int, -1} : GVal{GVal::Other, -1};
    if (unary) // a shift by one
        return id ? GVal{GVal::Int, -1} : GVal{GVal::Other, -1};
    if (starts(mnem, "add") || starts(mnem, "sub") || starts(mnem, "adc") || starts(mnem, "sbb")) {
        if (d.kind == GVal::Int && s.kind == GVal::Int)
            return d;
        if (pd && s.kind == GVal::Int)
            return d;
        if (starts(mnem, "add") && ps && d.kind == GVal::Int)
            return s;
        if (starts(mnem, "sub") && pd && ps && d.from == s.from)
            return GVal{GVal::Int, -1};
        if (pd && is && s.kind == GVal::Entry)
            return d;
        return GVal{GVal::Other, -1};
    }
    // Rounding a pointer down keeps it one.
    if (starts(mnem, "and") && d.kind == GVal::Ptr && s.kind == GVal::Int)
        return d;
    return id && is ? GVal{GVal::Int, -1} : GVal{GVal::Other, -1};
}

// How one instruction changes what the registers hold. `out`, when given,
// receives the problems; during the search for a fixed point it is not.
void step(State &s, const Insn &i, size_t p, Context &c, Findings *out)
{
    auto fail = [&](Problem k, const std::string &why) {
        if (out)
            out->problem(k, i, why);
    };
    auto newest_sum_in = [&](int d) {
        for (auto &x : s.v)
            if (x == Val::Sum)
                x = Val::Stale;
        s.v[d] = Val::Sum;
        s.started = true;
    };
    auto set_gpr = [&](const std::string &op, GVal v) {
        Gpr r = gpr(op);
        if (r.num < 0)
            return;
        // A byte or word write leaves the rest of the register: no longer what it was.
        s.g[r.num] = r.bits >= 32 ? v : GVal{v.kind == GVal::Data ? GVal::Data : GVal::Other, -1};
    };
    // A load from memory: recorded, and its value.
    auto load = [&](const std::string &op, int *origin) {
        Source from = source(op, i, s, c);
        if (origin)
            *origin = from.origin;
        if (from.stack)
            return GVal{GVal::Other, -1};
        if (out) {
            if (from.origin < 0)
                fail(Problem::NotUnderstood, "a load whose address the check cannot follow");
            else
                out->loads.push_back({p, from.origin});
        }
        return GVal{GVal::Data, -1};
    };

    Class cls = classify(i);
    size_t n = i.ops.size();
    switch (cls) {
    case Class::Padding:
    case Class::VectorUpper:
    case Class::Branch:
    case Class::Return:
        return;
    case Class::NotInTable:
        fail(Problem::NotUnderstood, "an instruction the check does not know");
        for (auto &o : i.ops) {
            set_gpr(o, GVal{GVal::Other, -1});
            if (vreg(o) >= 0)
                s.v[vreg(o)] = Val::Other;
        }
        return;
    case Class::Call: {
        // Every vector register and the caller-saved general ones are the
        // callee's to clobber; the kernel returns its sum in %xmm0.
        s.v.fill(Val::Unknown);
        s.org.fill(-1);
        for (int r : caller_saved)
            s.g[r] = GVal{GVal::Other, -1};
        if (calls_kernel(i)) {
            s.v[0] = Val::Sum;
            s.started = true;
        }
        return;
    }
    default:
        break;
    }

    // Stores, pushes included. Keeping a result across the next call (the
    // sum, or the start reading) is the only one that a sound build needs
    // between the readings.
    bool push = cls == Class::Frame && starts(i.mnem, "push") && n == 1;
    if (push || (n && is_mem(i.ops.back()) && cls != Class::Compare)) {
        bool keeps = false;
        const std::string &src = i.ops.front();
        if (push || cls == Class::VectorMove || cls == Class::IntMove) {
            int r = vreg(src);
            GVal g = gpr(src).bits == 64 ? s.g[gpr(src).num] : GVal{};
            keeps = n <= 2 && ((r >= 0 && s.v[r] == Val::Sum) || g.kind == GVal::Reading || g.kind == GVal::SumCopy);
        }
        // Keeping the sum where the reading was kept loses the reading.
        if (!push && i.ops.back() == s.reading_slot)
            s.reading_stored = false, s.reading_slot.clear();
        if (keeps && gpr(src).num >= 0 && s.g[gpr(src).num].kind == GVal::Reading)
            s.reading_stored = true, s.reading_slot = push ? std::string("a push") : i.ops.back();
        if (!keeps)
            fail(Problem::StoreInTimedRegion, "a store to memory between the readings");
        else if (out)
            out->kept.insert(p);
        return;
    }

    switch (cls) {
    case Class::Frame: // a pop: a value kept on the stack comes back
        if (n == 1)
            set_gpr(i.ops[0], GVal{GVal::Other, -1});
        return;
    case Class::Compare:
    case Class::IntMove:
    case Class::Address:
    case Class::IntArith: {
        std::vector<GVal> in;
        for (size_t k = 0; k < n; ++k) {
            const std::string &o = i.ops[k];
            bool read = cls == Class::Compare || k + 1 < n || cls == Class::IntArith;
            if (cls == Class::Address && k == 0)
                in.push_back(GVal{GVal::Other, -1});
            else if (is_mem(o))
                in.push_back(read ? load(o, nullptr) : GVal{GVal::Other, -1});
            else
                in.push_back(value_of(o, s));
        }
        for (auto &g : in)
            if (g.kind == GVal::Data && cls != Class::IntMove) {
                fail(Problem::IntegerWork, "integer arithmetic on data loaded from memory");
                break;
            }
        if (cls == Class::Compare || !n)
            return;
        const std::string &dst = i.ops.back();
        if (cls == Class::Address) {
            // lea: a pointer or an index moved along by integers.
            Mem m = mem(i.ops[0]);
            GVal v{GVal::Other, -1};
            if (m.ok && m.rip)
                v = GVal{GVal::Ptr, c.origin("<" + (i.sym.empty() ? std::string("static data") : i.sym) + ">")};
            else if (m.ok && m.seg.empty()) {
                GVal none{GVal::Int, -1};
                GVal b = m.base >= 0 ? s.g[m.base] : none, x = m.index >= 0 ? s.g[m.index] : none;
                if (m.index >= 0 && m.scale == 1 && x.kind == GVal::Ptr && b.kind != GVal::Ptr)
                    std::swap(b, x);
                v = arith("add", b, x, false);
            }
            set_gpr(dst, v);
            return;
        }
        if (cls == Class::IntMove) {
            GVal v = in.size() >= 2 ? in[0] : GVal{GVal::Other, -1};
            bool widen = i.mnem.size() > 4 && (starts(i.mnem, "movz") || starts(i.mnem, "movs"));
            if (widen && v.kind != GVal::Data)
                v = v.kind == GVal::Int ? v : GVal{GVal::Other, -1};
            set_gpr(dst, v);
            return;
        }
        // IntArith: a zero idiom, a one-operand form, two or three operands.
        bool zero = int_zero_idiom(i);
        // Two operands: the source into the destination; three (imul $c,%src,%dst):
        // the middle one by a constant.
        GVal v = zero     ? GVal{GVal::Int, -1}
                 : n == 1 ? arith(i.mnem, in[0], GVal{GVal::Int, -1}, true)
                          : arith(i.mnem, in[1], in[0], false);
        set_gpr(dst, v);
        return;
    }
    case Class::OtherWork:
        fail(Problem::OtherWorkInTimedRegion, "an instruction that no pass of the kernel runs");
        if (widening(i)) {
            s.g[0] = s.g[2] = GVal{GVal::Other, -1};
            return;
        }
        for (auto &o : i.ops)
            set_gpr(o, GVal{GVal::Other, -1});
        // rdtsc, cpuid and the like write registers they do not name.
        if (n == 0)
            for (int r : {0, 1, 2, 3})
                s.g[r] = GVal{GVal::Other, -1};
        return;
    case Class::OtherFp:
        fail(Problem::OtherWorkInTimedRegion, "floating-point arithmetic that is not the kernel's");
        if (n && vreg(i.ops.back()) >= 0)
            s.v[vreg(i.ops.back())] = Val::Other;
        if (n)
            set_gpr(i.ops.back(), GVal{GVal::Other, -1});
        return;
    case Class::IntegerVector:
        fail(Problem::IntegerWork, "integer arithmetic in vector registers");
        for (auto &o : i.ops)
            if (is_mem(o))
                load(o, nullptr);
        if (n && vreg(i.ops.back()) >= 0)
            s.v[vreg(i.ops.back())] = Val::Other;
        return;
    default:
        break;
    }

    if (cls == Class::FpAdd || cls == Class::FusedMultiplyAdd) {
        int d = n ? vreg(i.ops.back()) : -1;
        if (cls == Class::FusedMultiplyAdd) {
            fail(Problem::FusedMultiplyAdd, "a fused multiply-add: the term is not rounded on its own before it is added");
            if (d >= 0)
                newest_sum_in(d);
            return;
        }
        bool scalar = i.mnem[i.mnem.size() - 2] == 's';
        if (i.mnem.back() != 'd')
            return fail(Problem::SinglePrecision, "a single-precision add");
        if (n < 2 || d < 0)
            return fail(Problem::NotUnderstood, "an add the check cannot read");
        // AT&T order: the SSE form adds the source into the destination, the
        // VEX form writes the sum of the first two operands into the third.
        const std::string &s1 = i.ops[1], &s2 = i.ops[0];
        int a = vreg(s1), b = vreg(s2);
        if (is_mem(s1) || is_mem(s2)) {
            load(is_mem(s2) ? s2 : s1, nullptr);
            int r = is_mem(s2) ? a : b;
            if (r >= 0 && (s.v[r] == Val::Sum || s.v[r] == Val::Zero))
                fail(Problem::UndoubledElement, "an element is added to the sum straight from memory, undoubled");
            else
                fail(Problem::NotUnderstood, "an add from memory the check cannot follow");
            s.v[d] = Val::Other;
            return;
        }
        if (a < 0 || b < 0)
            return fail(Problem::NotUnderstood, "an add with operands that are not vector registers");
        Val va = s.v[a], vb = s.v[b];
        if (a == b) {
            if (va == Val::Elem) {
                s.v[d] = Val::Term;
                s.org[d] = s.org[a];
            } else if (va == Val::Sum || va == Val::Stale) {
                fail(Problem::UndoubledElement, "the sum is doubled: the elements were added undoubled");
                s.v[d] = Val::Other;
            } else {
                fail(Problem::NotUnderstood, "doubles something that is not a freshly loaded element");
                s.v[d] = Val::Other;
            }
            return;
        }
        auto either = [&](Val x, Val y) { return (va == x && vb == y) || (va == y && vb == x); };
        if (either(Val::Term, Val::Elem)) {
            fail(Problem::SumInMemory, "the sum is reloaded from memory at every step, not kept in a register: an unoptimized build?");
            return newest_sum_in(d);
        }
        if (va == Val::Elem || vb == Val::Elem) {
            fail(Problem::UndoubledElement, "an element is added without being doubled first");
            return newest_sum_in(d);
        }
        if (either(Val::Term, Val::Term)) {
            fail(Problem::TermsAddedTogether, "two terms are added to each other before they reach the sum: the additions are reassociated");
            s.v[d] = Val::Term;
            return;
        }
        if (sumlike(va) && sumlike(vb)) {
            fail(Problem::SecondAccumulator, "two partial sums are added together: there is more than one accumulator");
            return newest_sum_in(d);
        }
        if (va != Val::Term && vb != Val::Term) {
            fail(Problem::NotUnderstood, "an add whose operands the check cannot follow");
            s.v[d] = Val::Other;
            return;
        }
        Val acc = va == Val::Term ? vb : va;
        int term_org = va == Val::Term ? s.org[a] : s.org[b];
        if (!sumlike(acc)) {
            fail(Problem::NotUnderstood, "a term is added to something that is not the sum");
            s.v[d] = Val::Other;
            return;
        }
        if (!scalar)
            fail(Problem::VectorLanes, "a packed add into the sum: partial sums run in vector lanes");
        else if (acc == Val::Stale)
            fail(Problem::SecondAccumulator, "an older partial sum is added to again: the chain forks into a second accumulator");
        else if (acc == Val::Restart || (acc == Val::Zero && s.started))
            fail(Problem::MoreThanOnePass, "a new sum starts from zero after the first: the kernel runs again");
        else if (out) {
            out->chain_adds.insert(p);
            out->chain_org[p] = term_org;
        }
        return newest_sum_in(d);
    }

    if (!n)
        return;
    const std::string &dst = i.ops.back();
    if (cls == Class::VectorZero) {
        int d = vreg(dst);
        s.v[d] = s.started ? Val::Restart : Val::Zero;
        s.org[d] = -1;
        return;
    }
    // VectorMove from here on.
    // An AVX-512 write under a mask merges into what was there: not followed.
    size_t brace = dst.find('{');
    if (brace != std::string::npos) {
        int r = vreg(dst.substr(0, brace));
        if (r >= 0)
            s.v[r] = Val::Other;
        return;
    }
    int d = vreg(dst);
    if (d < 0) {
        // From a vector register into a general one: the sum kept out of the
        // way of a call, or anything else.
        int r = vreg(i.ops[0]);
        set_gpr(dst, GVal{r >= 0 && s.v[r] == Val::Sum ? GVal::SumCopy : GVal::Data, -1});
        return;
    }
    std::vector<std::string> srcs(i.ops.begin(), i.ops.end() - 1);
    if (merges(i))
        srcs.push_back(dst);
    bool from_mem = false, reg = false, agree = true;
    Val v = Val::Other;
    int o = -1, mem_org = -1;
    for (auto &x : srcs) {
        if (is_imm(x))
            continue;
        if (is_mem(x)) {
            from_mem = true;
            load(x, &mem_org);
            continue;
        }
        // A general register or a mask: no longer followed.
        int r = vreg(x);
        Val w = r < 0 ? Val::Other : s.v[r];
        if (reg && w != v)
            agree = false;
        v = w;
        o = r < 0 ? -1 : join_origin(o, s.org[r]);
        reg = true;
    }
    if (from_mem && !reg) {
        s.v[d] = Val::Elem;
        s.org[d] = mem_org;
        if (out && mem_org >= 0)
            out->elem_org[p] = mem_org;
    } else if (reg && !from_mem && agree) {
        s.v[d] = v;
        s.org[d] = o;
    } else {
        s.v[d] = Val::Other;
        s.org[d] = -1;
    }
}

// The registers a region writes anywhere.
Regs written_in(const Region &r)
{
    Regs w = 0;
    for (size_t p = 0; p < r.nodes.size(); ++p)
        w |= effects(r.insn(p), classify(r.insn(p))).writes;
    return w;
}

State entry_state(const Region &r, Context &c)
{
    State s;
    s.reached = true;
    s.org.fill(-1);
    Regs written = written_in(r);
    for (int k = 0; k < gpr_count; ++k) {
        int from = c.origin(std::string("%") + gpr_name(k));
        s.g[k] = GVal{written & bit(k) ? GVal::Entry : GVal::Ptr, from};
    }
    s.g[rsp] = GVal{GVal::Other, -1}; // a stack access is told by its base register, not by this
    if (c.kind == RegionKind::Kernel) {
        // sum2(n, x): the count in %rdi, the array in %rsi.
        s.g[rdi] = GVal{GVal::Int, -1};
        s.g[rsi] = GVal{GVal::Ptr, c.origin("%rsi")};
    } else {
        s.g[0] = GVal{GVal::Reading, -1}; // clock() returns the start reading in %rax
    }
    return s;
}

// Definitions of each register that reach each position, then which of them
// are needed: read by an address, a branch, a call's arguments, a store, an
// add into the sum, or left for after the region (the start reading, the sum).
// An integer result or a load needed by none of these is work of its own.
void judge_unneeded(const Region &r, const std::vector<State> &in, const std::vector<State> &after, Findings &out)
{
    size_t n = r.nodes.size();
    constexpr int regs = reg_bits;
    using Defs = std::array<std::set<int>, regs>; // -1: from before the region
    std::vector<Effects> eff(n);
    for (size_t p = 0; p < n; ++p)
        eff[p] = effects(r.insn(p), classify(r.insn(p)));
    std::vector<Defs> reach(n);
    std::vector<bool> seen(n, false);
    for (auto &d : reach[r.entry])
        d.insert(-1);
    seen[r.entry] = true;
    std::vector<size_t> todo{r.entry};
    while (!todo.empty()) {
        size_t p = todo.back();
        todo.pop_back();
        Defs o = reach[p];
        for (int k = 0; k < regs; ++k)
            if (eff[p].writes & bit(k))
                o[k] = {(int)p};
        for (size_t q : r.succ[p]) {
            bool grew = !seen[q];
            seen[q] = true;
            for (int k = 0; k < regs; ++k)
                for (int d : o[k])
                    grew = reach[q][k].insert(d).second || grew;
            if (grew)
                todo.push_back(q);
        }
    }
    std::vector<bool> needed(n, false);
    std::vector<int> work;
    auto need = [&](size_t p, Regs regs_read, bool after_p) {
        for (int k = 0; k < regs; ++k) {
            if (!(regs_read & bit(k)))
                continue;
            if (after_p && (eff[p].writes & bit(k))) {
                work.push_back((int)p);
                continue;
            }
            for (int d : reach[p][k])
                work.push_back(d);
        }
    };
    for (size_t p = 0; p < n; ++p) {
        if (!in[p].reached)
            continue;
        need(p, eff[p].needs, false);
        if (eff[p].writes & bit(rsp))
            work.push_back((int)p);
        if (r.exits[p]) {
            Regs left = 0;
            for (int k = 0; k < gpr_count; ++k)
                if (after[p].g[k].kind == GVal::Reading || after[p].g[k].kind == GVal::SumCopy)
                    left |= bit(k);
            need(p, left, true);
        }
    }
    while (!work.empty()) {
        int d = work.back();
        work.pop_back();
        if (d < 0 || needed[d])
            continue;
        needed[d] = true;
        need((size_t)d, eff[d].reads, false);
    }
    for (size_t p = 0; p < n; ++p) {
        if (!in[p].reached || needed[p])
            continue;
        if (eff[p].integer)
            out.problem(Problem::IntegerWork, r.insn(p), "integer work whose result neither walks the array nor ends the loop");
        if (eff[p].load)
            out.problem(Problem::OtherWorkInTimedRegion, r.insn(p), "a load whose value nothing adds into the sum");
    }
}

} // namespace

Walk follow(const Region &r, RegionKind kind, Verdict &v, const std::string &where)
{
    Context c{kind, {}, {}};
    std::vector<State> in(r.nodes.size());
    in[r.entry] = entry_state(r, c);
    std::vector<size_t> todo{r.entry};
    while (!todo.empty()) {
        size_t p = todo.back();
        todo.pop_back();
        State s = in[p];
        step(s, r.insn(p), p, c, nullptr);
        for (size_t q : r.succ[p])
            if (in[q].merge(s))
                todo.push_back(q);
    }
    Findings out{v, where, {}, {}, {}, {}, {}, {}};
    std::vector<State> after(r.nodes.size());
    for (size_t p = 0; p < r.nodes.size(); ++p) {
        if (!in[p].reached)
            continue;
        after[p] = in[p];
        step(after[p], r.insn(p), p, c, &out);
    }

    // The summed array: what the kernel's argument points to, or in main what
    // the elements of the chain's first addition were loaded from (or, where
    // no addition extends one chain, the first elements loaded).
    int array = -1;
    if (kind == RegionKind::Kernel)
        array = c.origin("%rsi");
    else if (!out.chain_org.empty())
        array = out.chain_org.begin()->second;
    else if (!out.elem_org.empty())
        array = out.elem_org.begin()->second;
    for (auto &load : out.loads)
        if (load.second != array)
            out.problem(Problem::SecondMemoryStream, r.insn(load.first),
                        "a load from " + c.origins[load.second] + ", not from the summed array" +
                            (array >= 0 ? " (" + c.origins[array] + ")" : std::string()));

    // The start reading must still be held, where a call cannot clobber it,
    // when control leaves for the second reading.
    if (kind == RegionKind::MainTimed)
        for (size_t p = 0; p < r.nodes.size(); ++p) {
            if (!in[p].reached || !r.exits[p] || after[p].reading_stored)
                continue;
            bool held = false;
            for (int k : callee_saved)
                held = held || after[p].g[k].kind == GVal::Reading;
            if (!held)
                out.problem(Problem::ClockReadings, r.insn(p),
                            "the start reading is not kept to the second reading: the difference printed is not of the two readings");
        }

    judge_unneeded(r, in, after, out);
    return Walk{out.chain_adds, out.kept};
}
