/*
 * Works out how control moves through one function, and from that its regions, its loops and which
 * registers hold a known function's address. Flow::successors supplies the edges that reach,
 * Region's constructor and name_calls_through_registers follow, while loops_of uses only the edges
 * stored in a Region. Flow and Region keep a reference to the Function and refer to instructions
 * by index, so it must outlive them and its code must not be reordered. Inside a Region, edges and
 * loops use positions, which `nodes` and `pos` convert to and from instruction indices.
 */
#include "flow.h"

#include <array>

Flow::Flow(const Function &fn) : f(fn)
{
    for (size_t k = 0; k < f.code.size(); ++k)
        index[f.code[k].addr] = k;
}

std::vector<size_t> Flow::successors(size_t k, std::vector<std::string> *odd) const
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
        // A conditional jump falls through as well, so only an unconditional one ends here. A call
        // is no jump, and control is taken to return to the instruction after it.
        if (is_uncond_jump(i))
            return s;
    }
    if (k + 1 < f.code.size())
        s.push_back(k + 1);
    return s;
}

std::set<size_t> Flow::reach(size_t from, const std::set<size_t> &stops, std::set<size_t> &hit,
                             std::vector<std::string> &odd) const
{
    std::set<size_t> seen;
    std::vector<size_t> todo{from};
    while (!todo.empty()) {
        size_t k = todo.back();
        todo.pop_back();
        // Each instruction is expanded at most once, which ends the walk on loops and keeps one
        // odd jump from being reported twice.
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

Region::Region(const Flow &flow, const std::set<size_t> &members, size_t first) : f(flow.f)
{
    // The set iterates in ascending order, so members {4, 5, 9} get positions 0, 1 and 2.
    for (size_t k : members)
        pos[k] = nodes.size(), nodes.push_back(k);
    succ.resize(nodes.size());
    pred.resize(nodes.size());
    exits.resize(nodes.size());
    for (size_t p = 0; p < nodes.size(); ++p) {
        std::vector<size_t> next = flow.successors(nodes[p], nullptr);
        // An instruction with no successor, such as a return, counts as an exit, as does one with
        // an edge to a non-member below.
        exits[p] = next.empty();
        for (size_t s : next) {
            auto q = pos.find(s);
            if (q == pos.end()) {
                exits[p] = true;
                continue;
            }
            succ[p].push_back(q->second);
            pred[q->second].push_back(p);
        }
    }
    entry = pos.at(first);
}

std::vector<Loop> loops_of(const Region &r)
{
    size_t n = r.nodes.size();
    // dom[v][k] means k dominates v. All but the entry start full and only shrink; starting empty
    // would lose dominators around loops. For edges 0->1->2->1, node 1 settles at {0, 1} and node
    // 2 at {0, 1, 2}.
    std::vector<std::vector<bool>> dom(n, std::vector<bool>(n, true));
    dom[r.entry].assign(n, false);
    dom[r.entry][r.entry] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t v = 0; v < n; ++v) {
            if (v == r.entry)
                continue;
            // A node without predecessors starts empty, so nothing but itself dominates it.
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
            // Walks backwards from the edge's source; the header is already in the body, so the
            // walk stops there. For the edge 2->1 above, the body becomes {1, 2}.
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

void name_calls_through_registers(Function &f)
{
    using Held = std::array<std::string, gpr_count>; // the function whose address each register holds
    Flow flow(f);
    size_t n = f.code.size();
    std::vector<Held> in(n);
    std::vector<bool> reached(n, false);
    // Maps the registers' contents before an instruction to those after it. An empty string means
    // no known function.
    auto step = [](Held h, const Insn &i) {
        Gpr d = i.ops.empty() ? Gpr{} : gpr(i.ops.back());
        if (starts(i.mnem, "nop") || i.mnem == "endbr64" || is_jump(i) || ends_flow(i)) {
            // padding and control flow write no register
        } else if (is_call(i)) {
            for (int r : caller_saved)
                h[r].clear();
        } else if (i.ops.size() <= 1) {
            // rdtsc, cpuid, mul, div, pop and the like write registers they may not name.
            for (int r : {0, 1, 2, 3})
                h[r].clear();
            if (d.num >= 0)
                h[d.num].clear();
        } else {
            // The last operand is the destination, and xchg and xadd write their other register
            // too. Clearing comes before the load below, which may then name the register again.
            for (auto &o : i.ops)
                if (gpr(o).num >= 0 && (&o == &i.ops.back() || starts(i.mnem, "xchg") || starts(i.mnem, "xadd")))
                    h[gpr(o).num].clear();
            Mem m = mem(i.ops[0]);
            if ((i.mnem == "mov" || i.mnem == "movq") && i.ops.size() == 2 && m.ok && m.rip && d.bits == 64 && !i.sym.empty())
                h[d.num] = i.sym;
        }
        return h;
    };
    std::vector<size_t> todo;
    if (n) {
        reached[0] = true;
        todo.push_back(0);
    }
    while (!todo.empty()) {
        size_t k = todo.back();
        todo.pop_back();
        Held out = step(in[k], f.code[k]);
        for (size_t s : flow.successors(k, nullptr)) {
            Held joined = out;
            // Where paths meet, a name survives only if both agree: "clock" on one and nothing on
            // the other leaves nothing.
            if (reached[s])
                for (int r = 0; r < gpr_count; ++r)
                    if (in[s][r] != out[r])
                        joined[r].clear();
            // Once an instruction is reached, its names can only be cleared, so it is queued again
            // a bounded number of times and the loop ends.
            if (!reached[s] || joined != in[s]) {
                reached[s] = true;
                in[s] = joined;
                todo.push_back(s);
            }
        }
    }
    for (size_t k = 0; k < n; ++k) {
        Insn &i = f.code[k];
        // in[k] is the state before the call, so the call's own clearing of caller-saved registers
        // does not hide its target.
        if (!reached[k] || !is_call(i) || i.direct || i.ops.size() != 1 || i.ops[0].size() < 2 || i.ops[0][0] != '*')
            continue;
        Gpr r = gpr(i.ops[0].substr(1));
        if (r.num >= 0 && r.bits == 64 && !in[k][r.num].empty())
            i.sym = in[k][r.num];
    }
}
