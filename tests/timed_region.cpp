/*
 * Judges from objdump text whether main times one scalar chain of doubled elements between two
 * clock calls. The text is parsed into functions, main is split by reachability into the code
 * before, between and after the clock calls, and the middle part, with any kernel it calls, is
 * followed register by register. Loops are simulated for one iteration and must hand the newest
 * sum back to the register it came in through. Whatever cannot be followed is recorded as a
 * problem in the shared Verdict rather than passed over, while findings describe the loops and
 * calls that were recognised.
 */
#include "timed_region.h"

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
    // Meaningful only when direct is true. Such a branch leaves ops empty, while an indirect one
    // keeps its operand there.
    unsigned long target = 0;
};

struct Function {
    std::string name;
    // Kept in the order of the text, so that index k + 1 is the fall-through of index k; Flow and
    // check_kernel both rely on it.
    std::vector<Insn> code;
};

std::string hex(unsigned long a)
{
    char b[32];
    snprintf(b, sizeof b, "0x%lx", a);
    return b;
}

// Only commas outside parentheses separate operands: "0x8(%rax,%rdx,8),%xmm1" gives
// "0x8(%rax,%rdx,8)" and "%xmm1". Blanks are dropped.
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

// Lines before the first function header are ignored, as are lines that fit neither pattern. The
// pointer f stays valid while functions are added, because std::map does not move its elements.
std::map<std::string, Function> parse(const std::string &text)
{
    static const std::regex head(R"(^([0-9a-f]+) <([^>]+)>:$)");
    // The mnemonic must follow the address and its tab directly, which is why disassemble() leaves
    // out the raw bytes: with them, the first byte would be read as the mnemonic.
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
        // objdump's trailing comment is cut off first, or its text would end up in the last
        // operand.
        size_t hash = body.find('#');
        if (hash != std::string::npos) {
            comment = body.substr(hash + 1);
            body = body.substr(0, hash);
        }
        std::istringstream words(body);
        // Prefixes are read past so that mnem holds the instruction itself: "bnd jmp" becomes
        // "jmp" and is still seen as a jump.
        while (words >> i.mnem && prefixes.count(i.mnem)) {
        }
        std::string rest;
        std::getline(words, rest);
        size_t b = rest.find_first_not_of(" \t"), e = rest.find_last_not_of(" \t");
        rest = b == std::string::npos ? "" : rest.substr(b, e - b + 1);
        std::smatch t;
        bool branch = i.mnem[0] == 'j' || i.mnem.compare(0, 4, "call") == 0;
        // Only a plain "address <symbol>" operand makes a branch direct. Something like "*%rax"
        // goes to the operands instead, and reach() then reports such a jump as one it cannot
        // follow.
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
// The "@" admits names such as clock@plt without also taking clock_gettime for clock.
bool calls(const Insn &i, const std::string &fn)
{
    return is_call(i) && (i.sym == fn || starts(i.sym, (fn + "@").c_str()));
}
// The mangled name of sum2(unsigned long, double const*). The form with a dot covers copies the
// compiler makes of it, such as a .constprop.0 one.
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
// An operand without parentheses counts as memory when it is neither a register (%) nor an
// immediate ($), as a bare address is.
bool is_mem(const std::string &op) { return op.find('(') != std::string::npos || (!op.empty() && op[0] != '%' && op[0] != '$'); }

// add() reads the two groups: the first tells scalar from packed, the second double from single.
// addsd gives "s" and "d", vaddpd gives "p" and "d".
const std::regex fp_add(R"(^v?add(s|p)(d|s)$)");
const std::regex fma(R"(^vf(n)?m(add|sub).*)");
const std::regex other_fp(R"(^v?(sub|mul|div|min|max|sqrt|hadd|hsub|addsub)(s|p)(d|s)$)");
const std::regex zero_idiom(R"(^v?(xorpd|xorps|pxor)$)");
// Instructions that load, copy or rearrange elements without arithmetic. Values are followed by
// whole register, not by lane, so a shuffled term is still a term.
const std::regex mover(R"(^v?(movapd|movaps|movupd|movups|movsd|movq|movdqa|movdqu|unpckhpd|unpcklpd|shufpd|movhlps|movlhps|movddup|pshufd|permilpd|extractf128|extracti128|permpd|broadcastsd|insertf128)$)");
// These two-operand forms keep part of the destination, so step() must count it as a source. The
// VEX forms start with v, do not match here, and already list both sources.
const std::regex sse_merge(R"(^(unpckhpd|unpcklpd|shufpd|movhlps|movlhps)$)");

// A fused multiply-add counts as an add so that a loop holding one is examined, and add() can then
// refuse it.
bool is_fp_add(const Insn &i) { return std::regex_match(i.mnem, fp_add) || std::regex_match(i.mnem, fma); }

// --- following the accumulator through straight-line code -------------------

// What a register holds, as far as the kernel is concerned.
struct Val {
    // Entry is a value from before the block, Load came from memory, Term is a doubled element,
    // Acc a partial sum and Zero a cleared register. Other is anything no longer followed, and
    // adding it is refused.
    enum Kind { Entry, Load, Term, Acc, Zero, Other } kind = Other;
    int id = 0; // Entry: the register; Acc: which step of the chain
};

// Simulates one block, instruction by instruction. The first problem freezes it: step() does
// nothing afterwards, so later confusion cannot hide the cause.
struct Chain {
    explicit Chain(bool loop) : in_loop(loop) {}
    bool in_loop;
    std::map<int, Val> regs;
    // Stays -1 until the first term reaches a sum, so it may be used as a register only once steps
    // is above zero.
    int start = -1; // the register the chain came in through
    int latest = 0; // the id of the newest accumulator value
    int steps = 0;
    std::string problem;

    Val get(int r)
    {
        auto it = regs.find(r);
        if (it != regs.end())
            return it->second;
        // A register not yet written in this block still holds what it held on entry, identified
        // by its own number.
        return Val{Val::Entry, r};
    }
    // Outside a loop a cleared register is a fresh sum. Inside one it would mean that the sum
    // starts again at every iteration, so Zero is not accepted there.
    bool acc_like(const Val &v) { return v.kind == Val::Acc || v.kind == Val::Entry || (!in_loop && v.kind == Val::Zero); }
    void fail(const Insn &i, const std::string &why)
    {
        if (problem.empty())
            problem = why + " (" + i.mnem + " at " + hex(i.addr) + ")";
    }

    void add(const Insn &i)
    {
        std::smatch m;
        if (std::regex_match(i.mnem, fma))
            return fail(i, "a fused multiply-add in the kernel");
        std::regex_match(i.mnem, m, fp_add);
        bool scalar = m[1] == "s", dbl = m[2] == "d";
        if (!dbl)
            return fail(i, "a single-precision add in the kernel");
        if (i.ops.size() < 2)
            return fail(i, "not understood: an add without two operands");
        int d = vreg(i.ops.back());
        // Two-operand forms add the source into the destination; VEX forms write
        // the sum of the first two into the third.
        std::string s1 = i.ops[1], s2 = i.ops[0];
        // In AT&T order "addsd %xmm1,%xmm0" gives s2 = %xmm1 and s1 = d = %xmm0, while "vaddsd
        // %xmm1,%xmm2,%xmm3" writes %xmm3 and reads the other two.
        if (is_mem(s1) || is_mem(s2))
            return fail(i, "not understood: an add that reads memory directly, so the element is not seen doubled first");
        int a = vreg(s1), b = vreg(s2);
        if (a < 0 || b < 0 || d < 0)
            return fail(i, "not understood: an add with operands that are not vector registers");
        if (a == b) { // x + x: doubling an element
            // In straight-line code the load may lie in an earlier block, so an entry value may be
            // doubled as well. In a loop the load must be seen in the same iteration.
            Val v = get(a);
            if (v.kind == Val::Load || (!in_loop && v.kind == Val::Entry))
                regs[d] = Val{Val::Term, 0};
            else
                return fail(i, "not understood: doubles something other than a freshly loaded element");
            return;
        }
        Val va = get(a), vb = get(b);
        // A load added to a term can only be the sum itself coming from memory. This has to be
        // tested before the next check, which would call that load an element that was not
        // doubled.
        if ((va.kind == Val::Term && vb.kind == Val::Load) || (va.kind == Val::Load && vb.kind == Val::Term))
            return fail(i, "the sum is reloaded from memory at every step, not kept in a register: an unoptimized build?");
        if (va.kind == Val::Load || vb.kind == Val::Load)
            return fail(i, "an element is added without being doubled first");
        if (va.kind == Val::Term && vb.kind == Val::Term)
            return fail(i, "two terms are added to each other before they reach the accumulator: the additions are reassociated");
        bool ta = va.kind == Val::Term, tb = vb.kind == Val::Term;
        if (!ta && !tb) {
            if (acc_like(va) && acc_like(vb))
                return fail(i, "two partial sums are added together: there is more than one accumulator");
            return fail(i, "not understood: an add whose operands the check cannot follow");
        }
        // Exactly one side is a term by now; the other must be the running sum.
        Val acc = ta ? vb : va;
        int acc_reg = ta ? b : a;
        if (!acc_like(acc))
            return fail(i, in_loop && acc.kind == Val::Zero ? "not understood: the sum restarts from zero inside the loop"
                                                             : "not understood: a term is added to something that is not the sum");
        if (!scalar)
            return fail(i, "a packed add into the accumulator: the sum runs in vector lanes");
        // A copy keeps its id. If %xmm0 and %xmm1 both hold sum 1 and a term goes into %xmm0, the
        // newest sum is 2, and adding to %xmm1 afterwards would fork the chain.
        if (acc.kind == Val::Acc && acc.id != latest)
            return fail(i, "the chain forks: an older partial sum is added to again, a second accumulator");
        // Only the first add of a block may start from an entry or zero value. Another such start
        // means a second sum running beside the first.
        if (acc.kind != Val::Acc) {
            if (steps > 0)
                return fail(i, "a second accumulator: %xmm" + std::to_string(acc_reg) + " starts another sum beside the first");
            start = acc_reg;
        }
        ++steps;
        regs[d] = Val{Val::Acc, ++latest};
    }

    // Updates what the destination register holds. Calls and arithmetic are judged before the
    // general handling of moves, and instructions whose last operand is no vector register change
    // nothing.
    void step(const Insn &i)
    {
        if (!problem.empty())
            return;
        if (is_call(i))
            return fail(i, "a call inside the kernel");
        if (is_fp_add(i))
            return add(i);
        if (std::regex_match(i.mnem, other_fp))
            return fail(i, "unexpected floating-point arithmetic in the kernel");
        if (i.ops.empty())
            return;
        int d = vreg(i.ops.back());
        if (d < 0)
            return; // writes no vector register
        std::vector<std::string> srcs(i.ops.begin(), i.ops.end() - 1);
        // An xor of a register with itself, such as "xorpd %xmm1,%xmm1", clears it whatever it
        // held. An xor that brings in another operand makes the value unknown.
        if (std::regex_match(i.mnem, zero_idiom)) {
            bool same = true;
            for (auto &s : srcs)
                same = same && vreg(s) == d;
            regs[d] = same ? Val{Val::Zero, 0} : Val{Val::Other, 0};
            return;
        }
        if (std::regex_match(i.mnem, mover)) {
            if (std::regex_match(i.mnem, sse_merge))
                srcs.push_back(i.ops.back());
            // Sources only from memory give a Load, and registers that agree pass their value on,
            // so "unpckhpd %xmm1,%xmm1" on a term leaves a term. A mix of memory and register, or
            // registers that disagree, gives Other.
            bool mem = false, reg = false, agree = true;
            Val v{};
            for (auto &s : srcs) {
                // An immediate only selects lanes and carries no value.
                if (s[0] == '$')
                    continue;
                if (is_mem(s)) {
                    mem = true;
                    continue;
                }
                // A general register or anything else: no longer followed.
                Val w = vreg(s) < 0 ? Val{Val::Other, 0} : get(vreg(s));
                // Two loads or two terms agree by kind alone. Sums and entry values must also have
                // the same id, or two different accumulators could merge unnoticed.
                if (reg && (w.kind != v.kind || (w.kind == Val::Acc && w.id != v.id) || (w.kind == Val::Entry && w.id != v.id)))
                    agree = false;
                v = w;
                reg = true;
            }
            if (mem && !reg)
                regs[d] = Val{Val::Load, 0};
            else if (reg && !mem && agree)
                regs[d] = v;
            else
                regs[d] = Val{Val::Other, 0};
            return;
        }
        // Any other write to a vector register forgets its old value, so a stale term or sum
        // cannot be used later.
        regs[d] = Val{Val::Other, 0};
    }
};

// --- control flow -------------------------------------------------------------

struct Flow {
    // Held by reference, so the Function must outlive the Flow; here the map returned by parse()
    // owns it.
    const Function &f;
    std::map<unsigned long, size_t> at; // address -> index
    explicit Flow(const Function &fn) : f(fn)
    {
        for (size_t k = 0; k < f.code.size(); ++k)
            at[f.code[k].addr] = k;
    }

    // Indices reachable from `from` without going past any instruction in
    // `stops` (which are reached, but not passed). `odd` collects what the
    // walk could not follow.
    std::set<size_t> reach(size_t from, const std::set<size_t> &stops, std::set<size_t> &hit,
                           std::vector<std::string> &odd) const
    {
        std::set<size_t> seen;
        std::vector<size_t> todo{from};
        while (!todo.empty()) {
            size_t k = todo.back();
            todo.pop_back();
            // seen keeps the walk finite when the code loops. An index past the last instruction
            // is dropped.
            if (k >= f.code.size() || !seen.insert(k).second)
                continue;
            // A stop ends up in both hit and seen, so callers that want only the code around it
            // must erase it from the result.
            if (stops.count(k)) {
                hit.insert(k);
                continue;
            }
            const Insn &i = f.code[k];
            if (ends_flow(i))
                continue;
            if (is_jump(i)) {
                if (!i.direct) {
                    odd.push_back("not understood: an indirect jump at " + hex(i.addr));
                    continue;
                }
                // A target that is not an instruction of this function, as in a tail call, is
                // reported and that path ends there.
                auto t = at.find(i.target);
                if (t == at.end())
                    odd.push_back("not understood: a jump out of " + f.name + " at " + hex(i.addr));
                else
                    todo.push_back(t->second);
                if (is_uncond_jump(i))
                    continue;
            }
            // Reached by conditional jumps, calls and ordinary instructions alike: a call is taken
            // to return to the next instruction.
            todo.push_back(k + 1);
        }
        return seen;
    }
};

// Checks the kernel's code: the instructions `region` of `f`. Every loop that
// adds must carry one scalar chain; straight-line adds must extend a chain.
// calls_checked: the caller has judged the calls in straight-line code.
void check_kernel(const Function &f, const std::set<size_t> &region, const std::string &where, bool calls_checked,
                  Verdict &v, int &loops)
{
    // Instructions already judged as part of a loop; the straight-line pass below leaves them out.
    std::set<size_t> in_loop;
    std::set<unsigned long> targets;
    for (size_t k : region)
        if (is_jump(f.code[k]) && f.code[k].direct)
            targets.insert(f.code[k].target);

    // A direct jump to its own address or an earlier one closes a loop. Walking back from it finds
    // the head, and a target that falls between two instructions makes the loop not simple.
    for (size_t k : region) {
        const Insn &j = f.code[k];
        if (!is_jump(j) || !j.direct || j.target > j.addr)
            continue;
        size_t head = k;
        while (head > 0 && f.code[head].addr > j.target)
            --head;
        bool adds = false, simple = f.code[head].addr == j.target;
        for (size_t q = head; q <= k; ++q) {
            adds = adds || is_fp_add(f.code[q]);
            // An exit from the loop is fine; a jump within it makes it more
            // than one straight block.
            const Insn &i = f.code[q];
            bool exits = is_jump(i) && i.direct && (i.target < j.target || i.target > j.addr);
            if (q != k && ((is_jump(i) && !exits) || !region.count(q)))
                simple = false;
            // A jump landing anywhere but on the head gives the block a second way in, so one pass
            // from top to bottom would not describe it.
            if (q != head && targets.count(f.code[q].addr))
                simple = false;
        }
        // A loop without additions is no kernel loop. Its instructions stay out of in_loop and are
        // covered by the straight-line pass.
        if (!adds)
            continue;
        std::string range = hex(f.code[head].addr) + ".." + hex(j.addr);
        if (!simple) {
            v.problems.push_back("not understood: the loop at " + range + " in " + where + " is not one straight block");
            continue;
        }
        // One iteration is simulated with every register at its entry value; the closing jump
        // itself is not stepped.
        Chain c{true};
        for (size_t q = head; q < k; ++q) {
            c.step(f.code[q]);
            in_loop.insert(q);
        }
        in_loop.insert(k);
        if (c.problem.empty() && c.steps == 0)
            c.problem = "not understood: the loop adds but never into a sum";
        if (c.problem.empty()) {
            // With four dependent adds entering in %xmm0, that register must hold sum 4 at the
            // end. Left in another register, or at an older id, the next iteration would not
            // continue the same chain.
            Val back = c.get(c.start);
            if (back.kind != Val::Acc || back.id != c.latest)
                c.problem = "not understood: the sum does not come back around the loop in %xmm" + std::to_string(c.start);
        }
        if (!c.problem.empty()) {
            v.problems.push_back(c.problem + ", in the loop at " + range + " in " + where);
            continue;
        }
        ++loops;
        v.findings.push_back("loop " + range + " in " + where + ": one scalar chain, " + std::to_string(c.steps) +
                             " dependent add(s) an iteration, entering in %xmm" + std::to_string(c.start));
    }

    // Straight-line code around the loops, one block at a time.
    Chain c{false};
    // Walks the whole function rather than only the region, so that a gap in the region also ends
    // the current chain.
    for (size_t k = 0; k < f.code.size(); ++k) {
        const Insn &i = f.code[k];
        // The caller judges main's calls; a call ends the block all the same.
        bool skip = !region.count(k) || in_loop.count(k) || (is_call(i) && calls_checked);
        // At a jump target another path may arrive with other register contents, so nothing
        // learned above it can be kept.
        if (skip || targets.count(i.addr))
            c = Chain{false};
        if (skip)
            continue;
        c.step(i);
        if (!c.problem.empty()) {
            // Starting afresh lets a later, separate problem be reported too, since a failed chain
            // ignores everything after its failure.
            v.problems.push_back(c.problem + ", in " + where);
            c = Chain{false};
        }
        if (is_jump(i) || ends_flow(i))
            c = Chain{false};
    }
}

} // namespace

// A missing main, or clock calls that do not form a start and an end, ends the check at once,
// because no timed region can then be told apart. Past that point problems are gathered, not cut
// short at the first.
Verdict check_timed_region(const std::string &text)
{
    Verdict v;
    auto fs = parse(text);
    auto mi = fs.find("main");
    if (mi == fs.end() || mi->second.code.empty()) {
        v.problems.push_back("not understood: no main in the disassembly");
        return v;
    }
    const Function &main = mi->second;
    Flow flow(main);

    std::vector<size_t> clocks;
    for (size_t k = 0; k < main.code.size(); ++k)
        if (calls(main.code[k], "clock"))
            clocks.push_back(k);
    if (clocks.size() != 2) {
        v.problems.push_back("not understood: main calls clock " + std::to_string(clocks.size()) + " times, not twice");
        return v;
    }
    std::set<size_t> stops(clocks.begin(), clocks.end());
    std::set<size_t> hit_before, hit_between, hit_after;
    std::vector<std::string> odd;
    // Each walk ends at a clock call, so the three sets are the code run before, between and after
    // the readings.
    auto before = flow.reach(0, stops, hit_before, odd);
    auto between = flow.reach(clocks[0] + 1, stops, hit_between, odd);
    auto after = flow.reach(clocks[1] + 1, stops, hit_after, odd);
    for (auto &o : odd)
        v.problems.push_back(o + " in main");
    // The entry must lead only to the first call, that call only to the second, and the second to
    // neither. A loop around both readings would fail the last condition.
    if (hit_before != std::set<size_t>{clocks[0]} || hit_between != std::set<size_t>{clocks[1]} || !hit_after.empty()) {
        v.problems.push_back("not understood: the two clock calls are not one start reading followed by one end reading");
        return v;
    }
    before.erase(clocks[0]);
    between.erase(clocks[1]);

    // Looks for kernel work outside the timed region. Additions are counted and reported once,
    // with the first one's address, while each kernel call or tail jump is reported separately.
    auto kernel_work = [&](const std::set<size_t> &part, const char *name) {
        int adds = 0;
        std::string first;
        for (size_t k : part) {
            const Insn &i = main.code[k];
            if (calls_kernel(i) || (is_jump(i) && is_kernel_symbol(i.sym)))
                v.problems.push_back(std::string("the kernel is called ") + name + " (" + hex(i.addr) + ")");
            else if (is_fp_add(i) && adds++ == 0)
                first = i.mnem + " at " + hex(i.addr);
        }
        if (adds)
            v.problems.push_back(std::to_string(adds) + " kernel addition(s) lie " + name + " (the first: " + first + ")");
    };
    kernel_work(before, "before the first clock reading");
    kernel_work(after, "after the second clock reading");

    // The timed region: an inlined loop, or one call of the kernel.
    int loops = 0;
    std::vector<std::string> kernels;
    for (size_t k : between) {
        const Insn &i = main.code[k];
        if (calls_kernel(i))
            kernels.push_back(i.sym);
        else if (is_call(i))
            v.problems.push_back("a call of " + (i.sym.empty() ? std::string("an unknown function") : i.sym) +
                                 " lies in the timed region (" + hex(i.addr) + ")");
    }
    // The calls were judged just above, so they are passed as checked. This runs even when the
    // kernel is called, because additions inlined in main beside the call must follow the same
    // rules.
    check_kernel(main, between, "main's timed region", true, v, loops);
    if (kernels.size() > 1)
        v.problems.push_back("not understood: the kernel is called more than once in the timed region");
    for (auto &name : kernels) {
        auto ki = fs.find(name);
        if (ki == fs.end()) {
            v.problems.push_back("not understood: the called kernel " + name + " is not in the disassembly");
            continue;
        }
        Flow kf(ki->second);
        // With no stops the walk covers all code reachable from the kernel's first instruction.
        // Calls in it were not judged by anyone, hence the false passed below.
        std::set<size_t> none, hit;
        std::vector<std::string> kodd;
        auto body = kf.reach(0, none, hit, kodd);
        for (auto &o : kodd)
            v.problems.push_back(o);
        check_kernel(ki->second, body, name, false, v, loops);
        v.findings.push_back("main calls " + name + " between the clock readings");
    }
    // Said only when nothing else was found, since an earlier problem already explains why no loop
    // was accepted.
    if (loops == 0 && v.problems.empty())
        v.problems.push_back("not understood: no loop of additions found between the two clock readings");
    return v;
}

// Returns "" on failure, which check_timed_region() then reports as having no main. The -w option
// keeps each instruction on one line, as parse() needs, and error output is merged into the text.
std::string disassemble(const std::string &objdump, const std::string &binary)
{
    std::string cmd = "'" + objdump + "' -d --no-show-raw-insn -w '" + binary + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    std::string out;
    char buf[65536];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, k);
    // Text from an objdump that failed is dropped even if some was read, so a partial listing is
    // not judged.
    return pclose(p) == 0 ? out : "";
}
