#include "timed_region.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

struct Insn {
    unsigned long addr = 0;
    std::string mnem;
    std::vector<std::string> ops; // AT&T order: sources first, destination last
    std::string sym;              // the <symbol> a call or jump names, if any
    bool direct = false;          // a call or jump to a known address
    unsigned long target = 0;
};

struct Function {
    std::string name;
    std::vector<Insn> code;
};

std::string hex(unsigned long a)
{
    char b[32];
    snprintf(b, sizeof b, "0x%lx", a);
    return b;
}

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
        } else if (c != ' ') {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

std::map<std::string, Function> parse(const std::string &text)
{
    static const std::regex head(R"(^([0-9a-f]+) <([^>]+)>:$)");
    static const std::regex line(R"(^\s*([0-9a-f]+):\t(.*)$)");
    static const std::regex target(R"(^([0-9a-f]+) <([^>]+)>$)");
    static const std::regex named(R"(<([^>+]+)(\+0x[0-9a-f]+)?>)");
    static const std::set<std::string> prefixes{"cs", "ds", "es", "ss", "rep", "repz", "repnz", "repe", "repne",
                                                "bnd", "notrack", "lock", "data16", "addr32"};
    std::map<std::string, Function> fs;
    Function *f = nullptr;
    std::istringstream in(text);
    std::string l;
    std::smatch m;
    while (std::getline(in, l)) {
        if (std::regex_match(l, m, head)) {
            f = &fs[m[2]];
            f->name = m[2];
            continue;
        }
        if (!f || !std::regex_match(l, m, line))
            continue;
        Insn i;
        i.addr = std::stoul(m[1], nullptr, 16);
        std::string body = m[2], comment;
        size_t hash = body.find('#');
        if (hash != std::string::npos) {
            comment = body.substr(hash + 1);
            body = body.substr(0, hash);
        }
        std::istringstream words(body);
        while (words >> i.mnem && prefixes.count(i.mnem)) {
        }
        std::string rest;
        std::getline(words, rest);
        size_t b = rest.find_first_not_of(" \t"), e = rest.find_last_not_of(" \t");
        rest = b == std::string::npos ? "" : rest.substr(b, e - b + 1);
        std::smatch t;
        bool branch = i.mnem[0] == 'j' || i.mnem.compare(0, 4, "call") == 0;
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
        f->code.push_back(i);
    }
    return fs;
}

// --- what an instruction is -------------------------------------------------

bool starts(const std::string &s, const char *p) { return s.compare(0, strlen(p), p) == 0; }
bool is_call(const Insn &i) { return starts(i.mnem, "call"); }
bool is_jump(const Insn &i) { return i.mnem[0] == 'j'; }
bool is_uncond_jump(const Insn &i) { return i.mnem == "jmp" || i.mnem == "jmpq"; }
bool ends_flow(const Insn &i) { return starts(i.mnem, "ret") || i.mnem == "ud2" || i.mnem == "hlt"; }
bool calls(const Insn &i, const std::string &fn)
{
    return is_call(i) && (i.sym == fn || starts(i.sym, (fn + "@").c_str()));
}
bool is_kernel_symbol(const std::string &s) { return s == "_Z4sum2mPKd" || starts(s, "_Z4sum2mPKd."); }
bool calls_kernel(const Insn &i) { return is_call(i) && is_kernel_symbol(i.sym); }

// The number of an SSE/AVX register operand (%xmm3, %ymm3 and %zmm3 are one
// register), or -1.
int vreg(const std::string &op)
{
    static const std::regex r(R"(^%[xyz]mm([0-9]+)$)");
    std::smatch m;
    return std::regex_match(op, m, r) ? std::stoi(m[1]) : -1;
}
bool is_mem(const std::string &op) { return op.find('(') != std::string::npos || (!op.empty() && op[0] != '%' && op[0] != '$'); }
bool is_imm(const std::string &op) { return !op.empty() && op[0] == '$'; }

// A general register by its 64-bit name: %eax, %ax and %al are all "rax".
std::string gpr(const std::string &op)
{
    static const std::regex numbered(R"(^%(r[0-9]+)[dwb]?$)");
    static const std::regex legacy(R"(^%[re]?(ax|bx|cx|dx|si|di|bp|sp)$|^%(a|b|c|d)(l|h)$|^%(si|di|bp|sp)l$)");
    std::smatch m;
    if (std::regex_match(op, m, numbered))
        return m[1];
    if (!std::regex_match(op, m, legacy))
        return "";
    std::string base = m[1].matched ? m[1].str() : m[2].matched ? m[2].str() + "x" : m[5].str();
    return "r" + base;
}

const std::regex fp_add(R"(^v?add(s|p)(d|s)$)");
const std::regex fma(R"(^vf(n)?m(add|sub).*)");
const std::regex other_fp(R"(^v?(sub|mul|div|min|max|sqrt|hadd|hsub|addsub|rcp|rsqrt|round|dp)(s|p)(d|s)$)");
const std::regex zero_idiom(R"(^v?(xorpd|xorps|pxor|pxord|pxorq)$)");
// Moves, lane shuffles, extracts and inserts: they carry values, never add.
const std::regex mover(R"(^v?(mov(apd|aps|upd|ups|sd|q|dqa|dqu|dqa32|dqa64|dqu32|dqu64|hlps|lhps|ddup)|unpck[hl]pd|shufpd|shuff64x2|pshufd|psrldq|permilpd|permpd|permq|perm2f128|align[qd]|extract[fi](128|64x2|64x4|32x4|32x8)|insert[fi](128|64x2|64x4)|broadcastsd|blendpd)$)");
// Two-operand SSE forms whose destination is also a source.
const std::regex sse_merge(R"(^(unpckhpd|unpcklpd|shufpd|movhlps|movlhps|blendpd|psrldq)$)");
// Work that no pass of the kernel does: x87, timing, system and other
// instructions that only something else placed between the readings would run.
const std::regex other_work(R"(^(f[a-z0-9]+|syscall|sysenter|int|int3|cpuid|rdtscp?|rdrand|rdseed|rdpmc|pause|xchg|cmpxchg.*|xadd|mfence|lfence|sfence|clflush.*)$)");
// Instructions whose last operand is read, not written.
const std::regex reads_last(R"(^(cmp[a-z]*|test[a-z]*|bt[a-z]?|v?u?comis[sd]|nop[a-z]*|prefetch.*|endbr64)$)");

bool is_fp_add(const Insn &i) { return std::regex_match(i.mnem, fp_add) || std::regex_match(i.mnem, fma); }

std::string at(const Insn &i) { return i.mnem + " at " + hex(i.addr); }

// --- control flow -----------------------------------------------------------

struct Flow {
    const Function &f;
    std::map<unsigned long, size_t> index; // address -> instruction
    explicit Flow(const Function &fn) : f(fn)
    {
        for (size_t k = 0; k < f.code.size(); ++k)
            index[f.code[k].addr] = k;
    }

    // Where control can go after instruction k; `odd` collects what cannot be
    // followed (an indirect jump, a jump out of the function).
    std::vector<size_t> successors(size_t k, std::vector<std::string> *odd) const
    {
        const Insn &i = f.code[k];
        std::vector<size_t> s;
        if (ends_flow(i))
            return s;
        if (is_jump(i)) {
            if (!i.direct) {
                if (odd)
                    odd->push_back("an indirect jump at " + hex(i.addr));
                return s;
            }
            auto t = index.find(i.target);
            if (t == index.end()) {
                if (odd)
                    odd->push_back("a jump out of " + f.name + " at " + hex(i.addr));
            } else {
                s.push_back(t->second);
            }
            if (is_uncond_jump(i))
                return s;
        }
        if (k + 1 < f.code.size())
            s.push_back(k + 1);
        return s;
    }

    // Instructions reachable from `from` without passing any of `stops`
    // (which are reached, and recorded in `hit`, but not passed).
    std::set<size_t> reach(size_t from, const std::set<size_t> &stops, std::set<size_t> &hit,
                           std::vector<std::string> &odd) const
    {
        std::set<size_t> seen;
        std::vector<size_t> todo{from};
        while (!todo.empty()) {
            size_t k = todo.back();
            todo.pop_back();
            if (k >= f.code.size() || !seen.insert(k).second)
                continue;
            if (stops.count(k)) {
                hit.insert(k);
                continue;
            }
            for (size_t s : successors(k, &odd))
                todo.push_back(s);
        }
        return seen;
    }
};

// A region of one function: the instructions of main between the readings,
// or the body of the out-of-line kernel, with its edges.
struct Region {
    const Function &f;
    std::vector<size_t> nodes;          // instruction indices, ascending
    std::map<size_t, size_t> pos;       // instruction index -> position in nodes
    std::vector<std::vector<size_t>> succ, pred; // by position
    size_t entry = 0;                   // position of the first instruction run

    Region(const Flow &flow, const std::set<size_t> &members, size_t first) : f(flow.f)
    {
        for (size_t k : members)
            pos[k] = nodes.size(), nodes.push_back(k);
        succ.resize(nodes.size());
        pred.resize(nodes.size());
        for (size_t p = 0; p < nodes.size(); ++p)
            for (size_t s : flow.successors(nodes[p], nullptr)) {
                auto q = pos.find(s);
                if (q == pos.end())
                    continue;
                succ[p].push_back(q->second);
                pred[q->second].push_back(p);
            }
        entry = pos.at(first);
    }
    const Insn &insn(size_t p) const { return f.code[nodes[p]]; }
};

// A loop: its header and every instruction of its body, by position.
struct Loop {
    size_t head;
    std::set<size_t> body;
};

// Natural loops: an edge back to an instruction that dominates its source.
// Loops sharing a header are one loop.
std::vector<Loop> loops_of(const Region &r)
{
    size_t n = r.nodes.size();
    std::vector<std::vector<bool>> dom(n, std::vector<bool>(n, true));
    dom[r.entry].assign(n, false);
    dom[r.entry][r.entry] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t v = 0; v < n; ++v) {
            if (v == r.entry)
                continue;
            std::vector<bool> d(n, !r.pred[v].empty());
            for (size_t p : r.pred[v])
                for (size_t k = 0; k < n; ++k)
                    d[k] = d[k] && dom[p][k];
            d[v] = true;
            if (d != dom[v])
                dom[v] = d, changed = true;
        }
    }
    std::map<size_t, std::set<size_t>> by_head;
    for (size_t u = 0; u < n; ++u)
        for (size_t h : r.succ[u]) {
            if (!dom[u][h])
                continue;
            std::set<size_t> &body = by_head[h];
            body.insert(h);
            std::vector<size_t> todo{u};
            while (!todo.empty()) {
                size_t v = todo.back();
                todo.pop_back();
                if (!body.insert(v).second)
                    continue;
                for (size_t p : r.pred[v])
                    todo.push_back(p);
            }
        }
    std::vector<Loop> loops;
    for (auto &head_body : by_head)
        loops.push_back(Loop{head_body.first, head_body.second});
    return loops;
}

// --- following the sum ------------------------------------------------------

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
    auto sumlike = [](Val x) { return x == Val::Zero || x == Val::Sum || x == Val::Stale || x == Val::Restart; };
    if ((a == Val::Restart || b == Val::Restart) && sumlike(a) && sumlike(b))
        return Val::Restart;
    if (a == Val::Stale || b == Val::Stale)
        if (a == Val::Sum || b == Val::Sum || a == Val::Zero || b == Val::Zero)
            return Val::Stale;
    return Val::Other;
}

struct State {
    bool reached = false;
    bool started = false; // a sum has been started on some path to here
    std::array<Val, 32> v{};
    std::set<std::string> readings; // general registers holding the start reading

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
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = join(v[k], o.v[k]);
        std::set<std::string> both;
        for (auto &g : readings)
            if (o.readings.count(g))
                both.insert(g);
        readings = both;
        return started != before.started || v != before.v || readings != before.readings;
    }
};

// Collects what the final walk over the region finds.
struct Findings {
    Verdict &verdict;
    std::string where;
    std::set<size_t> chain_adds; // positions of additions that extend the sum
    std::set<size_t> kept;       // positions of stores that keep a result across a call
    std::set<std::pair<Problem, unsigned long>> seen;
    void problem(Problem p, const Insn &i, const std::string &why)
    {
        if (seen.insert({p, i.addr}).second)
            verdict.problems.push_back({p, why + " (" + at(i) + ", in " + where + ")"});
    }
};

// How one instruction changes what the registers hold. `out`, when given,
// receives the problems; during the search for a fixed point it is not.
void step(State &s, const Insn &i, size_t p, Findings *out)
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
    std::smatch m;

    if (is_call(i)) {
        // Every vector register is the callee's to clobber; the kernel returns
        // its sum in %xmm0.
        s.v.fill(Val::Unknown);
        s.readings.clear();
        if (calls_kernel(i)) {
            s.v[0] = Val::Sum;
            s.started = true;
        }
        return;
    }

    // Stores, pushes included. Keeping a result across the next call (the
    // sum, or the start reading) is the only one that a sound build needs
    // between the readings.
    bool push = i.mnem == "push" && i.ops.size() == 1;
    if (push || (!i.ops.empty() && is_mem(i.ops.back()) && !std::regex_match(i.mnem, reads_last))) {
        bool keeps = false;
        if (push || std::regex_match(i.mnem, mover) || starts(i.mnem, "mov")) {
            const std::string &src = i.ops.front();
            int r = vreg(src);
            keeps = i.ops.size() <= 2 && ((r >= 0 && s.v[r] == Val::Sum) || s.readings.count(gpr(src)));
        }
        if (!keeps)
            fail(Problem::StoreInTimedRegion, "a store to memory between the readings");
        else if (out)
            out->kept.insert(p);
        return;
    }

    if (std::regex_match(i.mnem, other_work))
        return fail(Problem::OtherWorkInTimedRegion, "an instruction that no pass of the kernel runs");
    if (std::regex_match(i.mnem, other_fp))
        return fail(Problem::OtherWorkInTimedRegion, "floating-point arithmetic that is not the kernel's");

    if (is_fp_add(i)) {
        int d = i.ops.empty() ? -1 : vreg(i.ops.back());
        if (std::regex_match(i.mnem, fma)) {
            fail(Problem::FusedMultiplyAdd, "a fused multiply-add: the term is not rounded on its own before it is added");
            if (d >= 0)
                newest_sum_in(d);
            return;
        }
        std::regex_match(i.mnem, m, fp_add);
        bool scalar = m[1] == "s";
        if (m[2] != "d")
            return fail(Problem::SinglePrecision, "a single-precision add");
        if (i.ops.size() < 2 || d < 0)
            return fail(Problem::NotUnderstood, "an add the check cannot read");
        // AT&T order: the SSE form adds the source into the destination, the
        // VEX form writes the sum of the first two operands into the third.
        const std::string &s1 = i.ops[1], &s2 = i.ops[0];
        int a = vreg(s1), b = vreg(s2);
        if (is_mem(s1) || is_mem(s2)) {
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
            if (va == Val::Elem)
                s.v[d] = Val::Term;
            else if (va == Val::Sum || va == Val::Stale) {
                fail(Problem::UndoubledElement, "the sum is doubled: the elements were added undoubled");
                s.v[d] = Val::Other;
            } else {
                fail(Problem::NotUnderstood, "doubles something that is not a freshly loaded element");
                s.v[d] = Val::Other;
            }
            return;
        }
        auto either = [&](Val x, Val y) { return (va == x && vb == y) || (va == y && vb == x); };
        auto sumlike = [](Val x) { return x == Val::Sum || x == Val::Stale || x == Val::Zero || x == Val::Restart; };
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
        else if (out)
            out->chain_adds.insert(p);
        return newest_sum_in(d);
    }

    if (i.ops.empty())
        return; // vzeroupper, ret, nop and the like

    const std::string &dst = i.ops.back();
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
        // A general register written: it no longer holds the start reading,
        // unless the reading is what is copied into it.
        std::string g = gpr(dst);
        if (g.empty() || std::regex_match(i.mnem, reads_last))
            return;
        bool copy = (i.mnem == "mov" || i.mnem == "movq") && i.ops.size() == 2 && s.readings.count(gpr(i.ops[0]));
        if (copy)
            s.readings.insert(g);
        else
            s.readings.erase(g);
        return;
    }
    std::vector<std::string> srcs(i.ops.begin(), i.ops.end() - 1);
    if (std::regex_match(i.mnem, zero_idiom)) {
        bool same = !srcs.empty();
        for (auto &x : srcs)
            same = same && vreg(x) == d;
        s.v[d] = !same ? Val::Other : s.started ? Val::Restart : Val::Zero;
        return;
    }
    if (std::regex_match(i.mnem, mover)) {
        if (std::regex_match(i.mnem, sse_merge))
            srcs.push_back(dst);
        bool mem = false, reg = false, agree = true;
        Val v = Val::Other;
        for (auto &x : srcs) {
            if (is_imm(x))
                continue;
            if (is_mem(x)) {
                mem = true;
                continue;
            }
            // A general register or a mask: no longer followed.
            Val w = vreg(x) < 0 ? Val::Other : s.v[vreg(x)];
            if (reg && w != v)
                agree = false;
            v = w;
            reg = true;
        }
        if (mem && !reg)
            s.v[d] = Val::Elem;
        else if (reg && !mem && agree)
            s.v[d] = v;
        else
            s.v[d] = Val::Other;
        return;
    }
    s.v[d] = Val::Other;
}

// What the final walk found, by position in the region.
struct Walk {
    std::set<size_t> chain_adds, kept;
};

// Follows the values through the region until nothing changes, then walks it
// once more to report.
Walk follow(const Region &r, const State &start, Verdict &v, const std::string &where)
{
    std::vector<State> in(r.nodes.size());
    in[r.entry] = start;
    in[r.entry].reached = true;
    std::vector<size_t> todo{r.entry};
    while (!todo.empty()) {
        size_t p = todo.back();
        todo.pop_back();
        State s = in[p];
        step(s, r.insn(p), p, nullptr);
        for (size_t q : r.succ[p])
            if (in[q].merge(s))
                todo.push_back(q);
    }
    Findings out{v, where, {}, {}, {}};
    for (size_t p = 0; p < r.nodes.size(); ++p) {
        if (!in[p].reached)
            continue;
        State s = in[p];
        step(s, r.insn(p), p, &out);
    }
    return Walk{out.chain_adds, out.kept};
}

// Judges the loops of a region: each must be a loop of the kernel, and none
// may run the kernel again and again. Returns how many kernel loops it found.
int judge_loops(const Region &r, const Walk &walk, Verdict &v, const std::string &where)
{
    auto loops = loops_of(r);
    auto adds_in = [&](const Loop &l) {
        for (size_t p : l.body)
            if (is_fp_add(r.insn(p)))
                return true;
        return false;
    };
    int kernel_loops = 0;
    for (auto &l : loops) {
        std::string range = hex(r.insn(l.head).addr);
        bool calls_again = false;
        for (size_t p : l.body)
            calls_again = calls_again || calls_kernel(r.insn(p));
        if (calls_again) {
            v.problems.push_back({Problem::MoreThanOnePass, "the kernel is called inside a loop at " + range + " in " + where +
                                                                 ": more than one pass"});
            continue;
        }
        if (!adds_in(l)) {
            // Integer loops included: whatever they do, the clock counts it.
            v.problems.push_back({Problem::LoopThatIsNotTheKernel,
                                  "a loop at " + range + " in " + where + " adds nothing into the sum: work that is not the kernel"});
            continue;
        }
        ++kernel_loops;
        for (auto &inner : loops)
            if (&inner != &l && l.body.count(inner.head) && adds_in(inner))
                v.problems.push_back({Problem::MoreThanOnePass, "the kernel's loop at " + hex(r.insn(inner.head).addr) +
                                                                     " runs inside another loop at " + range + " in " + where +
                                                                     ": more than one pass"});
        // Keeping the sum across a call happens once, after the pass; a store
        // at every step is work of its own.
        for (size_t p : l.body)
            if (walk.kept.count(p))
                v.problems.push_back({Problem::StoreInTimedRegion, "a store at every turn of the loop at " + range + " in " +
                                                                       where + " (" + at(r.insn(p)) + ")"});
        int n = 0;
        for (size_t p : l.body)
            n += walk.chain_adds.count(p);
        if (n)
            v.findings.push_back("loop at " + range + " in " + where + ": one scalar chain, " + std::to_string(n) +
                                 " dependent add(s) an iteration");
    }
    return kernel_loops;
}

} // namespace

const char *problem_name(Problem p)
{
    switch (p) {
    case Problem::NotUnderstood: return "NotUnderstood";
    case Problem::ClockReadings: return "ClockReadings";
    case Problem::KernelOutsideTimedRegion: return "KernelOutsideTimedRegion";
    case Problem::NoKernel: return "NoKernel";
    case Problem::CallInTimedRegion: return "CallInTimedRegion";
    case Problem::StoreInTimedRegion: return "StoreInTimedRegion";
    case Problem::LoopThatIsNotTheKernel: return "LoopThatIsNotTheKernel";
    case Problem::OtherWorkInTimedRegion: return "OtherWorkInTimedRegion";
    case Problem::MoreThanOnePass: return "MoreThanOnePass";
    case Problem::FusedMultiplyAdd: return "FusedMultiplyAdd";
    case Problem::SinglePrecision: return "SinglePrecision";
    case Problem::VectorLanes: return "VectorLanes";
    case Problem::SecondAccumulator: return "SecondAccumulator";
    case Problem::TermsAddedTogether: return "TermsAddedTogether";
    case Problem::UndoubledElement: return "UndoubledElement";
    case Problem::SumInMemory: return "SumInMemory";
    case Problem::IntegerWork: return "IntegerWork";
    case Problem::SecondMemoryStream: return "SecondMemoryStream";
    }
    return "?";
}

bool Verdict::has(Problem p) const
{
    for (auto &e : problems)
        if (e.kind == p)
            return true;
    return false;
}

std::string Verdict::report() const
{
    std::string s;
    for (auto &e : problems)
        s += std::string("  problem ") + problem_name(e.kind) + ": " + e.text + "\n";
    for (auto &f : findings)
        s += "  found: " + f + "\n";
    return s;
}

Verdict check_timed_region(const std::string &text)
{
    Verdict v;
    auto fs = parse(text);
    auto mi = fs.find("main");
    if (mi == fs.end() || mi->second.code.empty()) {
        v.problems.push_back({Problem::NotUnderstood, "no main in the disassembly"});
        return v;
    }
    const Function &main = mi->second;
    Flow flow(main);

    std::vector<size_t> clocks;
    for (size_t k = 0; k < main.code.size(); ++k)
        if (calls(main.code[k], "clock"))
            clocks.push_back(k);
    if (clocks.size() != 2) {
        v.problems.push_back({Problem::ClockReadings, "main calls clock " + std::to_string(clocks.size()) + " times, not twice"});
        return v;
    }
    std::set<size_t> stops(clocks.begin(), clocks.end());
    std::set<size_t> hit_before, hit_between, hit_after;
    std::vector<std::string> odd;
    auto before = flow.reach(0, stops, hit_before, odd);
    auto between = flow.reach(clocks[0] + 1, stops, hit_between, odd);
    auto after = flow.reach(clocks[1] + 1, stops, hit_after, odd);
    for (auto &o : odd)
        v.problems.push_back({Problem::NotUnderstood, o + " in main"});
    // Every path must read the start, then the end, each once.
    if (hit_before != std::set<size_t>{clocks[0]} || hit_between != std::set<size_t>{clocks[1]} || !hit_after.empty()) {
        v.problems.push_back({Problem::ClockReadings, "the two clock calls are not one start reading followed by one end reading"});
        return v;
    }
    before.erase(clocks[0]);
    between.erase(clocks[1]);

    auto kernel_work = [&](const std::set<size_t> &part, const char *name) {
        int adds = 0;
        std::string first;
        for (size_t k : part) {
            const Insn &i = main.code[k];
            if (calls_kernel(i) || (is_jump(i) && is_kernel_symbol(i.sym)))
                v.problems.push_back({Problem::KernelOutsideTimedRegion, std::string("the kernel is called ") + name + " (" + hex(i.addr) + ")"});
            else if (is_fp_add(i) && adds++ == 0)
                first = at(i);
        }
        if (adds)
            v.problems.push_back({Problem::KernelOutsideTimedRegion,
                                  std::to_string(adds) + " kernel addition(s) lie " + name + " (the first: " + first + ")"});
    };
    kernel_work(before, "before the first clock reading");
    kernel_work(after, "after the second clock reading");

    // The timed region: an inlined loop, or one call of the kernel.
    const std::string where = "main's timed region";
    std::vector<std::string> kernels;
    for (size_t k : between) {
        const Insn &i = main.code[k];
        if (calls_kernel(i))
            kernels.push_back(i.sym);
        else if (is_call(i))
            v.problems.push_back({Problem::CallInTimedRegion, "a call of " + (i.sym.empty() ? std::string("an unknown function") : i.sym) +
                                                                  " lies in the timed region (" + hex(i.addr) + ")"});
    }
    if (kernels.size() > 1)
        v.problems.push_back({Problem::MoreThanOnePass, "the kernel is called " + std::to_string(kernels.size()) + " times between the readings"});

    int chains = 0, loops = 0;
    if (!between.empty()) {
        Region region(flow, between, clocks[0] + 1);
        State start;
        start.readings.insert("rax"); // clock() returns the start reading there
        Walk walk = follow(region, start, v, where);
        chains += (int)walk.chain_adds.size();
        loops += judge_loops(region, walk, v, where);
    }
    std::set<std::string> judged;
    for (auto &name : kernels) {
        if (!judged.insert(name).second)
            continue;
        auto ki = fs.find(name);
        if (ki == fs.end()) {
            v.problems.push_back({Problem::NotUnderstood, "the called kernel " + name + " is not in the disassembly"});
            continue;
        }
        Flow kf(ki->second);
        std::set<size_t> none, hit;
        std::vector<std::string> kodd;
        auto body = kf.reach(0, none, hit, kodd);
        for (auto &o : kodd)
            v.problems.push_back({Problem::NotUnderstood, o});
        for (size_t k : body)
            if (is_call(ki->second.code[k]))
                v.problems.push_back({Problem::CallInTimedRegion, "the kernel " + name + " makes a call (" + hex(ki->second.code[k].addr) + ")"});
        Region region(kf, body, 0);
        Walk walk = follow(region, State{}, v, name);
        chains += (int)walk.chain_adds.size();
        loops += judge_loops(region, walk, v, name);
        v.findings.push_back("main calls " + name + " between the clock readings");
    }
    if ((chains == 0 || loops == 0) && v.ok())
        v.problems.push_back({Problem::NoKernel, "no loop of additions into one sum between the two clock readings"});
    return v;
}

bool is_instrumented(const std::string &text)
{
    static const std::regex runtime(R"(<__(asan|ubsan|tsan|msan|hwasan)_)");
    return std::regex_search(text, runtime);
}
