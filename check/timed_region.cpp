/*
 * Judges from a disassembly's text whether the code between main's two clock calls is one pass of
 * additions into a single sum. The text is parsed into functions, and main's instructions are
 * split by reachability into those before, between and after the two calls. The middle part, and
 * each kernel function it calls, becomes a Region; follow traces the sum through it, and
 * judge_loops then reads that Walk to judge the loops. Problems and findings gather in one
 * Verdict, and a failure to find main or the pair of readings ends the check early.
 */
#include "timed_region.h"

#include "disassembly.h"
#include "flow.h"
#include "values.h"

#include <regex>
#include <set>

// The verdict: where the readings are, which code lies between them, and
// what the loops there do with the sum.

namespace {

// A fused multiply-add counts as an addition here, so a loop built from them is still taken for
// the kernel rather than reported as a loop that adds nothing.
bool is_fp_add(const Insn &i)
{
    Class c = classify(i);
    return c == Class::FpAdd || c == Class::FusedMultiplyAdd;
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
        // The loop is skipped after this report: the call itself is no addition, so going on would
        // also blame the loop for adding nothing.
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
        // An outer loop passes the test above on its inner loop's additions, so nesting has to be
        // looked for separately. The identity test compares addresses, which is why both loops are
        // taken by reference.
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
        // Counts only additions on the traced chain: a loop unrolled four times with all four on
        // it gives 4. With none on it the loop still counts as a kernel loop but earns no finding.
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
    // With no default label, a compiler that warns of unhandled enumerators can point out a
    // Problem added without a name; until then it prints as "?".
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
    // Done for every function, not main alone, because the kernels' bodies are searched for calls
    // too.
    for (auto &f : fs)
        name_calls_through_registers(f.second);
    auto mi = fs.find("main");
    if (mi == fs.end() || mi->second.code.empty()) {
        v.problems.push_back({Problem::NotUnderstood, "no main in the disassembly"});
        return v;
    }
    const Function &main = mi->second;
    Flow flow(main);

    std::vector<size_t> clocks;
    // These are indices into main.code in layout order, not order of execution; the reachability
    // test below shows whether the first really runs first.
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
    // With clocks at 10 and 40, the walk from the entry must meet only 10, the walk from 11 only
    // 40, and the walk from 41 neither. A branch round the start reading puts 40 in the first set,
    // and a loop round both readings puts 10 in the last.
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
    // The readings belong to no part: left in the middle one, the end reading would be reported as
    // a call in the timed region.
    before.erase(clocks[0]);
    between.erase(clocks[1]);

    auto kernel_work = [&](const std::set<size_t> &part, const char *name) {
        int adds = 0;
        std::string first;
        for (size_t k : part) {
            const Insn &i = main.code[k];
            // A jump to a kernel symbol counts as well, since a tail call enters the kernel
            // without a call instruction. Every addition raises the count, but only the first in
            // code order is kept for the message.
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
    // This counts call sites, so the same kernel called from two places is two passes. One site
    // inside a loop is left to judge_loops.
    if (kernels.size() > 1)
        v.problems.push_back({Problem::MoreThanOnePass, "the kernel is called " + std::to_string(kernels.size()) + " times between the readings"});

    int chains = 0, loops = 0;
    // Two adjacent clock calls leave nothing between them; both counts then stay at zero and the
    // last test reports that there is no kernel.
    if (!between.empty()) {
        Region region(flow, between, clocks[0] + 1);
        Walk walk = follow(region, RegionKind::MainTimed, v, where);
        chains += (int)walk.chain_adds.size();
        loops += judge_loops(region, walk, v, where);
    }
    std::set<std::string> judged;
    for (auto &name : kernels) {
        // A kernel called from several sites is judged once, so its problems are not repeated and
        // its loops not counted twice.
        if (!judged.insert(name).second)
            continue;
        auto ki = fs.find(name);
        if (ki == fs.end()) {
            v.problems.push_back({Problem::NotUnderstood, "the called kernel " + name + " is not in the disassembly"});
            continue;
        }
        Flow kf(ki->second);
        // There are no stops, so everything reachable from the kernel's entry counts as timed.
        std::set<size_t> none, hit;
        std::vector<std::string> kodd;
        auto body = kf.reach(0, none, hit, kodd);
        for (auto &o : kodd)
            v.problems.push_back({Problem::NotUnderstood, o});
        for (size_t k : body)
            if (is_call(ki->second.code[k]))
                v.problems.push_back({Problem::CallInTimedRegion, "the kernel " + name + " makes a call (" + hex(ki->second.code[k].addr) + ")"});
        Region region(kf, body, 0);
        Walk walk = follow(region, RegionKind::Kernel, v, name);
        chains += (int)walk.chain_adds.size();
        loops += judge_loops(region, walk, v, name);
        v.findings.push_back("main calls " + name + " between the clock readings");
    }
    // The counts are summed over main's region and the kernels, so a kernel in its own function
    // suffices though main has no loop. Another problem already on record keeps this one from
    // being added.
    if ((chains == 0 || loops == 0) && v.ok())
        v.problems.push_back({Problem::NoKernel, "no loop of additions into one sum between the two clock readings"});
    return v;
}

bool is_instrumented(const std::string &text)
{
    // The opening bracket ties the match to the start of a symbol name, as in
    // <__asan_report_load8>. Being static, the pattern is compiled once, on the first call.
    static const std::regex runtime(R"(<__(asan|ubsan|tsan|msan|hwasan)_)");
    return std::regex_search(text, runtime);
}
