// Running main: where it starts, the loops run in one step once their
// iterations repeat with constant strides, and what the run showed.
#include "machine_state.h"

#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

namespace sumcheck {

namespace {

// An instruction that runs more often than this in the timed region runs
// once per element or per few: it must be justified.
const int64_t per_element_count = 64;

// What the timed region may run besides its loops, all told: prologues,
// epilogues, the stack protector, register clearing and thunks take a few
// dozen instructions. Each of them may run up to per_element_count times,
// so without a limit on their sum a bounded loop or a long unrolled block of
// other work (a million multiplies: a quarter of the pass's time) would pass.
const int64_t bounded_budget = 1024;

// What the loops may spend per element beyond its load, doubling, lane move
// and addition. Each of these roles is justified one instruction at a time,
// so without a limit a loop could pad itself with nops or jumps, or walk
// copies of its index that nothing reads, and run many times slower. The
// limits are what a loop that is not unrolled needs: a test of the bound at
// the top and a jump back (-Os), an index and a pointer, one compare; no
// compiler puts padding on this loop's path at all.
struct Overhead {
    Role role;
    int64_t per_element;
    Problem kind;
    const char *what;
};
const Overhead overheads[] = {
    {Role::Walk, 2, Problem::IntegerWork, "walks of an index or pointer"},
    {Role::Compare, 1, Problem::IntegerWork, "compares"},
    {Role::Branch, 2, Problem::OtherWorkInTimedRegion, "branches"},
    {Role::Padding, 1, Problem::OtherWorkInTimedRegion, "padding instructions"},
    // A computed goto's branch: the label's address made, then chosen.
    {Role::Target, 2, Problem::OtherWorkInTimedRegion, "jump targets made or chosen"},
};

// The longest period the machine looks for in a loop: the number of
// iterations after which its state comes back shifted by constant strides.
const size_t max_period = 4;

// Elements per copy of the sum the loops may make at most.
const int64_t sum_copy_every = 8;

// Imports that make other work run while the clock runs, which code main
// does not call (a constructor) may call.
const char *const concurrent_imports[] = {"pthread_create", "setitimer", "timer_create", "signal", "sigaction", "sigset",
                                          "bsd_signal", "sysv_signal", "__sysv_signal", "alarm", "ualarm", "mcount",
                                          "__monstartup", "profil", "__cyg_profile_func_enter", "syscall", "clone",
                                          "clone3", "dlsym", "dlopen", "timer_settime", "timerfd_settime", "fork", "vfork"};

// Every value of a state in one order, so that two states can be compared
// item by item and a stride added to each.
struct Refs {
    std::vector<Int *> ints;
    std::vector<Lane *> lanes;
    std::vector<int64_t> keys;
};

Refs refs(State &s)
{
    Refs r;
    auto add_int = [&r](Int &i) {
        r.ints.push_back(&i);
        r.lanes.push_back(&i.lane);
    };
    for (auto &g : s.gpr)
        add_int(g);
    add_int(s.flags.a);
    add_int(s.flags.b);
    for (auto &v : s.vec)
        for (auto &l : v)
            r.lanes.push_back(&l);
    for (auto &slot : s.stack) {
        r.keys.push_back(slot.first);
        add_int(slot.second.i);
        r.lanes.push_back(&slot.second.l);
    }
    return r;
}

bool affine_lane(const Lane &l)
{
    return l.kind == Lane::Kind::Elem || l.kind == Lane::Kind::Double || l.kind == Lane::Kind::Sum ||
           l.kind == Lane::Kind::Draw || l.kind == Lane::Kind::Sample;
}

// The strides that take state a to state b, or false if b is not a shifted
// copy of a.
bool strides(State &a, State &b, std::vector<int64_t> *d)
{
    Refs ra = refs(a), rb = refs(b);
    if (ra.keys != rb.keys || a.flags.op != b.flags.op || a.flags.width != b.flags.width || a.flags.carry != b.flags.carry)
        return false;
    for (size_t k = 0; k < ra.ints.size(); ++k) {
        const Int &x = *ra.ints[k], &y = *rb.ints[k];
        if (x.base != y.base || ((x.base == Int::Base::Import || x.base == Int::Base::Thread) && x.v != y.v))
            return false;
        d->push_back(x.known() ? static_cast<int64_t>(static_cast<uint64_t>(y.v) - static_cast<uint64_t>(x.v)) : 0);
    }
    for (size_t k = 0; k < ra.lanes.size(); ++k) {
        const Lane &x = *ra.lanes[k], &y = *rb.lanes[k];
        if (x.kind != y.kind || (!affine_lane(x) && x != y))
            return false;
        d->push_back(affine_lane(x) ? y.n - x.n : 0);
    }
    return true;
}

void shift(State &s, const std::vector<int64_t> &d, int64_t m)
{
    Refs r = refs(s);
    size_t k = 0;
    for (Int *x : r.ints)
        x->v = static_cast<int64_t>(static_cast<uint64_t>(x->v) + static_cast<uint64_t>(d[k++]) * static_cast<uint64_t>(m));
    for (Lane *l : r.lanes)
        l->n += d[k++] * m;
}

// How many more iterations a value may take with stride d before it would
// wrap around as a signed or an unsigned number.
int64_t room(int64_t v, int64_t d)
{
    if (d == 0)
        return std::numeric_limits<int64_t>::max();
    __int128 limit = v >= 0 ? (d > 0 ? (__int128)INT64_MAX - v : (__int128)v) : (d > 0 ? -(__int128)v - 1 : (__int128)v - INT64_MIN);
    __int128 n = limit / (d > 0 ? d : -(__int128)d);
    return n > INT64_MAX ? INT64_MAX : static_cast<int64_t>(n);
}

Int at(const Int &x, int64_t d, int64_t i) { return Int::of(x.base, static_cast<int64_t>(static_cast<uint64_t>(x.v) + static_cast<uint64_t>(d) * static_cast<uint64_t>(i))); }

// The first iteration i >= 0 in [0, limit) whose branch goes the other way,
// or limit. Iteration i compares b.a + (i+1)*da with b.b + (i+1)*db; with no
// value wrapping, a comparison of two affine values changes at most once.
int64_t first_flip(const BranchRecord &a, const BranchRecord &b, int64_t limit)
{
    const int64_t da = static_cast<int64_t>(static_cast<uint64_t>(b.flags.a.v) - static_cast<uint64_t>(a.flags.a.v));
    const int64_t db = static_cast<int64_t>(static_cast<uint64_t>(b.flags.b.v) - static_cast<uint64_t>(a.flags.b.v));
    auto outcome = [&](int64_t i) {
        Flags f = b.flags;
        f.a = at(b.flags.a, da, i + 1);
        f.b = at(b.flags.b, db, i + 1);
        bool known;
        bool taken = condition(b.mnemonic, f, &known);
        return known ? taken : !b.taken;
    };
    if (b.mnemonic == ZYDIS_MNEMONIC_JZ || b.mnemonic == ZYDIS_MNEMONIC_JNZ) {
        // Equality holds at one point at most: solve for it.
        __int128 gap = (__int128)b.flags.a.v, step = da;
        if (b.flags.op == Flags::Op::Sub)
            gap -= b.flags.b.v, step -= db;
        else if (b.flags.op == Flags::Op::Add)
            gap += b.flags.b.v, step += db;
        if (gap == 0)
            return step == 0 ? limit : 0;
        if (step == 0 || (-gap) % step != 0 || (-gap) / step < 1)
            return limit;
        return static_cast<int64_t>(std::min<__int128>(limit, (-gap) / step - 1));
    }
    if (outcome(0) != b.taken)
        return 0;
    int64_t lo = 0, hi = limit; // outcome(lo) is b's; find the first that is not
    if (outcome(hi - 1) == b.taken)
        return limit;
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        (outcome(mid) == b.taken ? lo : hi) = mid;
    }
    return hi;
}

} // namespace

void Machine::arrive(uint64_t head)
{
    const int64_t work = out.elements_loaded + out.chain_steps;
    if (head == head_ && skip_ > 0) {
        --skip_;
        if (timed && work == work_at_arrival_)
            ++empty_iterations_[head];
        work_at_arrival_ = work;
        return;
    }
    work_at_arrival_ = work;
    if (recording_ && head == head_) {
        cur_.chain_steps = out.chain_steps - cur_.chain_steps;
        cur_.elements_loaded = out.elements_loaded - cur_.elements_loaded;
        cur_.fills = fill_count - cur_.fills;
        cur_.rands = rand_calls - cur_.rands;
        if (timed && cur_.elements_loaded == 0 && cur_.chain_steps == 0)
            ++empty_iterations_[head];
        history_.push_back(std::move(cur_));
        if (history_.size() > 2 * max_period)
            history_.erase(history_.begin());
        // The last iteration against the one before, then the last two
        // against the two before them, and so on: a loop whose state comes
        // back shifted only every p iterations is run in steps of p.
        const size_t n = history_.size();
        bool ran = false;
        // Before two runs of p iterations are joined and compared: the same
        // path, and a stack of the same size at each start.
        auto may_repeat = [this, n](size_t p) {
            const size_t a = n - 2 * p, b = n - p;
            if (history_[a].start.stack.size() != history_[b].start.stack.size() ||
                history_[b].start.stack.size() != s.stack.size())
                return false;
            for (size_t k = 0; k < p; ++k)
                if (history_[a + k].pcs != history_[b + k].pcs)
                    return false;
            return true;
        };
        for (size_t p = 1; p <= max_period && !ran && n >= 2 * p; p *= 2) {
            if (p == 1)
                ran = accelerate(history_[n - 2], history_[n - 1]);
            else if (may_repeat(p) &&
                     spend(2 * state_cost() + p * (history_[n - 1].pcs.size() + history_[n - 1].memory.size()) / 8))
                ran = accelerate(joined(n - 2 * p, p), joined(n - p, p), static_cast<int64_t>(p));
        }
        // A longer period is still to be tried while the iterations so far
        // fit it: the same path every p iterations, a stack of one size.
        auto period_pending = [this, n]() {
            for (size_t k = 0; k < n; ++k)
                if (history_[k].start.stack.size() != s.stack.size())
                    return false;
            for (size_t p = 2; p <= max_period; p *= 2) {
                bool fits = n < 2 * p; // not yet tried
                for (size_t k = 0; fits && k + p < n; ++k)
                    fits = history_[k].pcs == history_[k + p].pcs;
                if (fits)
                    return true;
            }
            return false;
        };
        if (ran) {
            history_.clear();
            misses_ = 0;
        } else if (n >= 2 && !period_pending()) {
            widen(history_[n - 2], history_[n - 1]);
            if (++misses_ > 2) {
                skip_ = int64_t(1) << std::min<int64_t>(misses_, 16);
                history_.clear();
                recording_ = false;
                return;
            }
        }
    } else {
        // Back at the loop whose skipped iterations are over, the misses
        // stand, so that each watch comes after twice as many iterations.
        if (head != head_)
            misses_ = 0;
        history_.clear();
        head_ = head;
        skip_ = 0;
    }
    recording_ = true;
    cur_ = Iteration{};
    if (!spend(state_cost()))
        return;
    cur_.start = s;
    cur_.chain_steps = out.chain_steps;
    cur_.elements_loaded = out.elements_loaded;
    cur_.fills = fill_count;
    cur_.rands = rand_calls;
}

// Whether b's iteration took a's path and decided on the same kinds of
// values, so that the loop may be run in one step.
bool Machine::same_shape(const Iteration &a, const Iteration &b)
{
    if (a.pcs != b.pcs || fixed_room(a, b) < 0 || a.branches.size() != b.branches.size() ||
        a.memory.size() != b.memory.size() || a.chain_steps != b.chain_steps ||
        a.elements_loaded != b.elements_loaded || a.fills != b.fills || a.rands != b.rands)
        return false;
    if (a.aligned.size() != b.aligned.size())
        return false;
    for (size_t k = 0; k < a.aligned.size(); ++k) {
        const Int &x = a.aligned[k].first, &y = b.aligned[k].first;
        if (x.base != y.base || static_cast<uint64_t>(y.v - x.v) % b.aligned[k].second != 0)
            return false;
    }
    return true;
}

// How many more steps of the loop the integer work that is not a stride
// gives b's results shifted by the strides its inputs took from a, or -1 if
// it does not at all. The same inputs give the same results for ever. An
// xor with a constant below 2^k of an index that moves by multiples of 2^k
// moves its result by as much, for ever ((i + 2j) ^ 1 is (i ^ 1) + 2j). An
// and with a mask whose bits from the stride's lowest set bit up to bit k
// are all set, and none above, moves its result by the stride until the
// masked bits would carry past bit k: (i + j) & 0xfffff is (i & 0xfffff) + j
// while that stays below 2^20, and then the index wraps, which the machine
// runs as it comes.
int64_t Machine::fixed_room(const Iteration &a, const Iteration &b) const
{
    int64_t limit = std::numeric_limits<int64_t>::max();
    if (a.fixed.size() != b.fixed.size() || a.fixed_at != b.fixed_at)
        return -1;
    for (size_t k = 0; k < a.fixed.size(); ++k) {
        const Int &x = a.fixed[k], &y = b.fixed[k];
        if (x == y)
            continue;
        if (!x.is_number() || !y.is_number())
            return -1;
        auto insn = p_.at(a.fixed_at[k]);
        if (!insn.ok())
            return -1;
        const Insn &i = *insn.value;
        const unsigned w = i.visible_count() == 2 ? i.op(0).width : 0;
        if ((i.mnemonic != ZYDIS_MNEMONIC_XOR && i.mnemonic != ZYDIS_MNEMONIC_AND) || (w != 32 && w != 64) ||
            i.op(0).kind != Operand::Kind::Register || i.op(1).kind != Operand::Kind::Immediate)
            return -1;
        const uint64_t c = i.op(1).imm & (w == 32 ? 0xffffffffull : ~0ull);
        const uint64_t stride = static_cast<uint64_t>(y.v) - static_cast<uint64_t>(x.v);
        if (c == 0 || c >= (uint64_t(1) << 31) || stride == 0 || stride >= (uint64_t(1) << 62))
            return -1; // a constant that reaches the top bits, or an index that walks down
        uint64_t block = 1; // 2^k: the first power of two above the constant
        while (block <= c)
            block <<= 1;
        if (i.mnemonic == ZYDIS_MNEMONIC_XOR) {
            // In 32 bits the result is cut: only the 64-bit xor is exact.
            if (w != 64 || stride % block != 0)
                return -1;
            continue;
        }
        const uint64_t low = stride & (~stride + 1); // the stride's lowest set bit
        const uint64_t kept = (block - 1) & ~(low - 1);
        if (stride >= block || (c & kept) != kept)
            return -1;
        // Both watched values within one block, and the steps to its end.
        const uint64_t xm = static_cast<uint64_t>(x.v) & kept, ym = static_cast<uint64_t>(y.v) & kept;
        if (ym < xm || ym - xm != stride)
            return -1;
        limit = std::min<int64_t>(limit, static_cast<int64_t>((block - 1 - ym) / stride));
    }
    return limit;
}

// How many more steps of the loop keep every value it read or wrote through
// a narrower register within the half of that register's range it was in,
// or -1 if the two iterations watched are not both in one half. A 32-bit
// copy of a walked index (mov %r15d, %eax) moves by the index's stride only
// until it wraps at 2^32, and a sign-extension of it (movslq) only until it
// passes 2^31; running such a step in one go would give the value the
// register cannot hold. Beyond, the loop is run as it comes until two
// iterations lie in one half again.
int64_t Machine::narrow_room(const Iteration &a, const Iteration &b) const
{
    int64_t limit = std::numeric_limits<int64_t>::max();
    if (a.narrow.size() != b.narrow.size())
        return -1;
    for (size_t k = 0; k < a.narrow.size(); ++k) {
        const unsigned bits = b.narrow[k].second;
        if (a.narrow[k].second != bits || bits == 0 || bits >= 64)
            return -1;
        const uint64_t x = static_cast<uint64_t>(a.narrow[k].first.v), y = static_cast<uint64_t>(b.narrow[k].first.v);
        const uint64_t half = uint64_t(1) << (bits - 1);
        if ((x & ~(half - 1)) != (y & ~(half - 1)))
            return -1;
        if (x == y)
            continue;
        // Within one half, and so less than half apart: the stride and the
        // steps left to that half's end, the way it moves.
        const uint64_t left = y > x ? (y | (half - 1)) - y : y & (half - 1);
        const uint64_t stride = y > x ? y - x : x - y;
        limit = std::min<int64_t>(limit, static_cast<int64_t>(left / stride));
    }
    return limit;
}

// A loop whose integer work is not a stride, over as many iterations as the
// machine watches for a period, has that work widened: from then on it gives
// unknown values, and the loop is watched again.
void Machine::widen(const Iteration &a, const Iteration &b)
{
    if (a.pcs == b.pcs && fixed_room(a, b) < 0 && !widened.count(head_)) {
        widened.insert(head_);
        widened.insert(a.pcs.begin(), a.pcs.end());
        history_.clear();
    }
}

// p consecutive iterations as one: their paths, decisions and accesses in
// order, from the state the first began with.
Iteration Machine::joined(size_t from, size_t p) const
{
    Iteration j;
    j.start = history_[from].start;
    for (size_t k = from; k < from + p; ++k) {
        const Iteration &it = history_[k];
        j.pcs.insert(j.pcs.end(), it.pcs.begin(), it.pcs.end());
        j.fixed.insert(j.fixed.end(), it.fixed.begin(), it.fixed.end());
        j.fixed_at.insert(j.fixed_at.end(), it.fixed_at.begin(), it.fixed_at.end());
        j.branches.insert(j.branches.end(), it.branches.begin(), it.branches.end());
        j.memory.insert(j.memory.end(), it.memory.begin(), it.memory.end());
        j.aligned.insert(j.aligned.end(), it.aligned.begin(), it.aligned.end());
        j.narrow.insert(j.narrow.end(), it.narrow.begin(), it.narrow.end());
        j.chain_steps += it.chain_steps;
        j.elements_loaded += it.elements_loaded;
        j.fills += it.fills;
        j.rands += it.rands;
        j.fill_skipped |= it.fill_skipped;
    }
    return j;
}

// How many iterations after b take b's path, with the state's strides d:
// up to the first branch that goes the other way, while no value wraps and
// every access stays where it was. 0 where the loop cannot be run in one step.
int64_t Machine::iterations_to_skip(const Iteration &a, const Iteration &b, const std::vector<int64_t> &d)
{
    int64_t limit = std::numeric_limits<int64_t>::max() / 4;
    Refs r = refs(s);
    for (size_t k = 0; k < r.ints.size(); ++k)
        limit = std::min(limit, room(r.ints[k]->v, d[k]));
    for (size_t k = 0; k < a.branches.size(); ++k) {
        const Flags &fa = a.branches[k].flags, &fb = b.branches[k].flags;
        if (fa.op != fb.op || fb.width != 64 || fa.a.base != fb.a.base || fa.b.base != fb.b.base || !fb.a.known())
            return 0;
        // Strides or a gap that do not fit: not a loop to run in one step.
        int64_t da, db, gap, dgap;
        if (__builtin_sub_overflow(fb.a.v, fa.a.v, &da) || __builtin_sub_overflow(fb.b.v, fa.b.v, &db) ||
            __builtin_sub_overflow(fb.a.v, fb.b.v, &gap) || __builtin_sub_overflow(da, db, &dgap))
            return 0;
        limit = std::min({limit, room(fb.a.v, da), room(fb.b.v, db), room(gap, dgap)});
    }
    const int64_t narrow = narrow_room(a, b);
    if (narrow < 0)
        return 0;
    int64_t m = std::min({limit, fixed_room(a, b), narrow});
    for (size_t k = 0; k < a.branches.size(); ++k)
        m = std::min(m, first_flip(a.branches[k], b.branches[k], m));
    // Every access must stay where it was: a stack slot in place, an element
    // of the array at both ends of the run.
    for (size_t k = 0; k < a.memory.size() && m > 0; ++k) {
        const Int &x = a.memory[k].addr, &y = b.memory[k].addr;
        if (x.base != y.base || !y.known())
            return 0;
        // Addresses wrap around as the processor's do.
        const int64_t dd = static_cast<int64_t>(static_cast<uint64_t>(y.v) - static_cast<uint64_t>(x.v));
        m = std::min(m, room(y.v, dd));
        if (dd != 0 && (y.base != Int::Base::Number || (timed && a.memory[k].store)))
            return 0;
        if (dd != 0 && (element_of(at(y, dd, 1).v) < 0) != (element_of(at(y, dd, m).v) < 0))
            return 0;
    }
    if (m <= 0 || m == std::numeric_limits<int64_t>::max() / 4)
        return 0;
    // Counts that m iterations would take past what an int64_t holds: no
    // build of the program gets there, so the loop is not accelerated and
    // runs into the step limit instead.
    int64_t product, sum;
    for (auto [per, total] : {std::pair<int64_t, int64_t>{b.fills, fill_count}, {b.rands, rand_calls}, {b.chain_steps, out.chain_steps},
                              {b.elements_loaded, out.elements_loaded}, {1, empty_iterations_.count(head_) ? empty_iterations_.at(head_) : 0}})
        if (__builtin_mul_overflow(per, m, &product) || __builtin_add_overflow(total, product, &sum))
            return 0;
    return m;
}

// What the m skipped iterations store: the fill's elements, and static
// memory written from the first address to the last.
void Machine::skipped_stores(const Iteration &a, const Iteration &b, int64_t m)
{
    for (size_t k = 0; k < b.memory.size(); ++k)
        if (b.memory[k].fill) {
            const int64_t dd = static_cast<int64_t>(static_cast<uint64_t>(b.memory[k].addr.v) -
                                                    static_cast<uint64_t>(a.memory[k].addr.v)),
                          last = at(b.memory[k].addr, dd, m).v;
            fill_lo = std::min({fill_lo, last, b.memory[k].addr.v});
            fill_hi = std::max({fill_hi, last, b.memory[k].addr.v});
        }
    for (size_t k = 0; k < b.memory.size(); ++k)
        if (b.memory[k].store && b.memory[k].addr.base == Int::Base::Number) {
            const int64_t dd = static_cast<int64_t>(static_cast<uint64_t>(b.memory[k].addr.v) -
                                                    static_cast<uint64_t>(a.memory[k].addr.v));
            const uint64_t first = static_cast<uint64_t>(b.memory[k].addr.v), last = static_cast<uint64_t>(at(b.memory[k].addr, dd, m).v);
            const uint64_t lo = std::min(first, last), hi = std::max(first, last);
            wrote(lo, hi - lo + 64 < hi - lo ? ~0ull - lo : hi - lo + 64);
        }
}

// Runs the iterations after b in one step, for as long as each would take b's
// path: false if the loop does not repeat with constant strides. a and b are
// `period` iterations each, and so is every step skipped.
bool Machine::accelerate(const Iteration &a, const Iteration &b, int64_t period)
{
    // Three copies of the state, each walked twice, and a bisection per branch.
    if (!spend(6 * state_cost() + 4 * a.branches.size() + a.memory.size() / 16))
        return false;
    if (!same_shape(a, b))
        return false;
    State sa = a.start, sb = b.start, now = s;
    std::vector<int64_t> d1, d2;
    if (!strides(sa, sb, &d1) || !strides(sb, now, &d2) || d1 != d2)
        return false;
    const int64_t m = iterations_to_skip(a, b, d1);
    if (m <= 0)
        return false;
    // The fill is followed one iteration at a time: its run of samples in
    // order is what it proves.
    if (following_fill() && (period > 1 || !fill_skip(a, b, m)))
        return false;
    int64_t iterations, empty;
    if (__builtin_mul_overflow(m, period, &iterations) ||
        __builtin_add_overflow(empty_iterations_.count(head_) ? empty_iterations_.at(head_) : 0, iterations, &empty))
        return false;
    skipped_stores(a, b, m);
    fill_count += b.fills * m;
    rand_calls += b.rands * m;
    if (timed && b.elements_loaded == 0 && b.chain_steps == 0)
        empty_iterations_[head_] += iterations;
    out.chain_steps += b.chain_steps * m;
    out.elements_loaded += b.elements_loaded * m;
    shift(s, d1, m);
    if (timed) {
        for (uint64_t pc : b.pcs)
            stats_[pc].count += m;
        Run::Loop &loop = loops_[head_];
        loop.head = head_;
        loop.length = b.pcs.size() / static_cast<size_t>(period);
        loop.elements_per_iteration = b.elements_loaded / period;
    }
    return true;
}

// Past the end reading, only kernel work matters: a chain the program sums
// after the end is as wrong as one outside the readings. What cannot be
// followed there is no concern of the timed region.
void Machine::after_the_end()
{
    if (!spend(2 * state_cost()))
        return;
    const State at_end = s;
    const Run before = out;
    const std::string failed = failure_;
    stopped = false;
    after = true;
    streams_known_ = data_known;
    timed = false;
    const int64_t steps = out.chain_steps;
    clobber_for_call();
    s.gpr[0] = Int::of(Int::Base::End, 0); // the end reading, as clock() returns it
    recording_ = false;
    history_.clear();
    // Each path to its end: main's return, or what the machine cannot
    // follow, which ends that path alone and shows nothing; then the next
    // path a branch left.
    paths_.clear();
    const int after_steps = 100000;
    bool ended = false, lost = false;
    for (int k = 0; k < after_steps; ++k) {
        if (step())
            continue;
        // A path it could not follow shows nothing, and proves nothing.
        if (!failure_.empty()) {
            lost = true;
            report_unproved("a path after the end reading that the machine cannot follow: " + failure_);
            // What exit runs is the program's too: code there it cannot
            // follow may print anything.
            if (s.exiting && after_failure_.empty())
                after_failure_ = "what runs at exit cannot be followed: " + failure_;
        }
        if (paths_.empty()) {
            ended = true;
            break;
        }
        s = paths_.back();
        paths_.pop_back();
        failure_.clear();
        stopped = false;
    }
    if (!ended)
        report_unproved("more paths after the end reading than the machine follows");
    else
        judge_paths(!lost);
    paths_.clear();
    if (!ended && after_failure_.empty())
        after_failure_ = "more than " + std::to_string(after_steps) + " instructions after the end reading";
    const bool kernel_after = out.chain_steps > steps;
    auto beside = out.problems.find(Problem::WorkBesideTheProgram);
    const std::string beside_why = beside == out.problems.end() ? "" : beside->second;
    out = before;
    out.milliseconds_proved = ms_proved_ > 0 && ms_lost_ == 0;
    out.report_unproved = report_unproved_;
    out.milliseconds_signed = ms_signed_ > 0;
    if (kernel_after)
        problem(Problem::KernelOutsideTimedRegion, "chain additions after the end reading");
    failure_ = failed;
    after = false;
    if (!beside_why.empty())
        problem(Problem::WorkBesideTheProgram, beside_why);
    if (!after_failure_.empty())
        out.problems.emplace(Problem::NotUnderstood, after_failure_);
    s = at_end;
    after = false;
    timed = true;
}

// A walk per element is justified only if something the timed region runs
// later reads what it walks: a load's address, a compare, the code after
// the loop, another such walk, or the branch right after it through its
// flags (sub $1 / jne). A counter that nothing reads is integer work,
// however constant its stride.
void Machine::dead_walks(const std::map<uint64_t, PcStat> &ordered)
{
    std::map<ZydisRegister, uint64_t> live; // each register's last read
    auto reads = [&live](const Insn &i, uint64_t when) {
        // xor %edx, %edx reads nothing, whatever the decoder lists.
        if ((i.mnemonic == ZYDIS_MNEMONIC_XOR || i.mnemonic == ZYDIS_MNEMONIC_SUB) && i.visible_count() == 2 &&
            i.op(0).kind == Operand::Kind::Register && i.op(1).kind == Operand::Kind::Register && i.op(0).reg == i.op(1).reg)
            return;
        auto read = [&](ZydisRegister r) {
            uint64_t &l = live[full_register(r)];
            l = std::max(l, when);
        };
        for (const auto &op : i.operands) {
            if (op.kind == Operand::Kind::Memory && !(op.mem.address_only && i.mnemonic == ZYDIS_MNEMONIC_NOP)) {
                for (ZydisRegister r : {op.mem.base, op.mem.index})
                    if (r != ZYDIS_REGISTER_NONE)
                        read(r);
            } else if (op.kind == Operand::Kind::Register && op.reads()) {
                read(op.reg);
            }
        }
    };
    struct Walk {
        const Insn *insn;
        const PcStat *stat;
    };
    std::vector<Walk> walks;
    for (const auto &st : ordered) {
        auto insn = p_.at(st.first);
        if (!insn.ok())
            return;
        const Insn &i = *insn.value;
        if (st.second.role != Role::Walk || i.visible_count() == 0 || i.op(0).kind != Operand::Kind::Register) {
            reads(i, st.second.last);
            continue;
        }
        auto next = p_.at(i.next());
        if (i.flags_written && next.ok() && next.value->is_conditional())
            reads(i, st.second.last);
        else
            walks.push_back({&i, &st.second});
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (auto &w : walks) {
            if (!w.insn)
                continue;
            auto l = live.find(full_register(w.insn->op(0).reg));
            if (l == live.end() || l->second <= w.stat->first)
                continue;
            reads(*w.insn, w.stat->last);
            w.insn = nullptr;
            grew = true;
        }
    }
    for (const Walk &w : walks)
        if (w.insn && w.stat->count > per_element_count) {
            problem(Problem::IntegerWork, "a walk nothing reads runs per element: " + w.insn->text());
            return;
        }
}

void Machine::finish()
{
    const Int sp = s.gpr[4];
    bool start = false;
    for (int r : {3, 5, 12, 13, 14, 15}) {
        start |= s.gpr[r].base == Int::Base::Start && s.gpr[r].v == 0;
        if (s.gpr[r].base == Int::Base::Bits && s.gpr[r].lane.kind == Lane::Kind::Sum)
            out.final_sum = std::max(out.final_sum, s.gpr[r].lane.n);
    }
    for (const auto &slot : s.stack) {
        if (sp.base == Int::Base::Stack && slot.first >= sp.v) {
            const Slot &v = slot.second;
            start |= v.is_int && v.i.base == Int::Base::Start && v.i.v == 0;
            const Lane &l = v.is_int ? v.i.lane : v.l;
            if (l.kind == Lane::Kind::Sum && (!v.is_int || v.i.base == Int::Base::Bits))
                out.final_sum = std::max(out.final_sum, l.n);
        }
    }
    for (const auto &v : s.vec)
        for (const Lane &l : v)
            if (l.kind == Lane::Kind::Sum)
                out.final_sum = std::max(out.final_sum, l.n);
    if (!start)
        problem(Problem::ClockReadings, "the start reading is not kept for the end");
    std::map<uint64_t, PcStat> ordered(stats_.begin(), stats_.end());
    finish_overheads(ordered);
    for (auto &l : loops_) {
        l.second.iterations = stats_[l.first].count; // every run of its first instruction
        out.loops.push_back(l.second);
    }
    finish_chain();
}

// What ran per element, each with its role, and what the loops spent
// beside the chain's own work: each role within what a loop of the pass needs.
void Machine::finish_overheads(const std::map<uint64_t, PcStat> &ordered)
{
    std::map<Role, int64_t> overhead;
    for (const auto &st : ordered) {
        if (st.second.count <= per_element_count) {
            out.bounded += st.second.count;
            continue;
        }
        if (!st.second.unjustified)
            overhead[st.second.role] += st.second.count;
        auto insn = p_.at(st.first);
        out.per_element.push_back({st.first, insn.ok() ? insn.value->text() : "?", st.second.unjustified ? "unjustified" : role_name(st.second.role), st.second.count});
        if (st.second.unjustified)
            problem(st.second.kind, "runs per element, for nothing the sum needs: " + (insn.ok() ? insn.value->text() : std::string("?")));
        if (static_loads_.count(st.first))
            problem(Problem::SecondMemoryStream, "a load from static data beside the array, per element: " +
                                                     (insn.ok() ? insn.value->text() : std::string("?")));
    }
    std::sort(out.per_element.begin(), out.per_element.end(), [](const Run::PerElement &x, const Run::PerElement &y) { return x.addr < y.addr; });
    dead_walks(ordered);
    // Per element loaded, so that a second pass is only that, not overhead too.
    const int64_t loaded = std::max(elements, out.elements_loaded);
    for (const Overhead &o : overheads)
        if (overhead[o.role] > o.per_element * loaded + per_element_count) // the last test of the bound, a remainder's
            problem(o.kind, std::to_string(overhead[o.role]) + " " + o.what + " in the loops for " + std::to_string(loaded) +
                                " elements loaded: more than " + std::to_string(o.per_element) +
                                " per element, which is all a loop of the pass needs");
    // A copy of the sum between registers: one per unrolled block, which
    // clang makes once per 16 elements; one per element is a loop that
    // moves its sum about for nothing.
    if (overhead[Role::SumCopy] > loaded / sum_copy_every + per_element_count)
        problem(Problem::OtherWorkInTimedRegion, std::to_string(overhead[Role::SumCopy]) + " copies of the sum for " +
                                                     std::to_string(loaded) + " elements loaded: more than one per " +
                                                     std::to_string(sum_copy_every) + " elements");
    if (out.bounded > bounded_budget)
        problem(Problem::OtherWorkInTimedRegion, std::to_string(out.bounded) +
                                                     " instructions run between the readings besides the kernel's loop: "
                                                     "work that is not the pass");
}

// What the chain came to: one pass over every element, the array it summed
// the samples, and the report's mean the chain's.
void Machine::finish_chain()
{
    const bool chain_problem = out.problems.size() > (out.problems.count(Problem::ClockReadings) ? 1u : 0u);
    // Loads beyond one per element, in a build otherwise sound: work the
    // sum never uses (where another problem shows, they are part of it).
    if (out.problems.empty() && out.elements_loaded > elements)
        problem(Problem::OtherWorkInTimedRegion, std::to_string(out.elements_loaded) +
                                                     " elements loaded for 10,000,000 in the sum: loads it never uses");
    if (out.chain_steps > elements)
        problem(Problem::MoreThanOnePass, std::to_string(out.chain_steps) + " chain additions: more than one pass");
    if (out.final_sum <= 0 && out.chain_steps == 0 && !chain_problem && !out.problems.count(Problem::KernelOutsideTimedRegion))
        problem(Problem::NoKernel, "no chain of additions between the readings");
    else if (out.final_sum != elements && !chain_problem)
        problem(Problem::WrongElementCount, "the sum holds " + std::to_string(std::max<int64_t>(out.final_sum, 0)) +
                                                " doubled elements, not 10,000,000");
    // An element of the array proved not its sample is a fault of the
    // figure once the pass is proved to sum that array, x[0] to the last.
    const bool chain_sound = out.final_sum == elements && out.chain_steps == elements && !chain_problem;
    if (!fill.fault.empty() && out.final_sum == elements && out.chain_steps == elements)
        problem(Problem::ArrayNotTheSamples, fill.fault);
    // What the report prints: a mean computed otherwise is a fault of the
    // report only where the sum it divides is the chain's.
    if (!report_fault_.empty())
        problem(Problem::NotTheReport, report_fault_);
    else if (!mean_fault_.empty() && chain_sound)
        problem(Problem::NotTheReport, mean_fault_);
    for (const auto &e : empty_iterations_)
        if (e.second > per_element_count)
            problem(Problem::LoopThatIsNotTheKernel, "a loop that adds nothing into the sum runs " +
                                                         std::to_string(e.second) + " times");
}

namespace {

// The function pointers of an array section (.preinit_array, .init_array,
// .fini_array) as the loader gives them, in the array's order. False, with
// the reason, where an entry is not known.
bool function_array(const Elf &elf, const char *name, std::vector<uint64_t> *out, std::string *why)
{
    const Section *sec = elf.section(name);
    if (!sec)
        return true;
    if (sec->size % 8 || sec->size > 8 * 256) {
        *why = std::string(name) + " is not an array of function pointers";
        return false;
    }
    for (uint64_t k = 0; k < sec->size; k += 8) {
        const uint64_t slot = sec->addr + k;
        auto r = elf.relative.find(slot);
        if (r != elf.relative.end()) {
            out->push_back(r->second);
            continue;
        }
        const uint8_t *b = elf.data(slot, 8);
        if (!b || elf.relocated.count(slot) || elf.imports.count(slot)) {
            *why = std::string("an entry of ") + name + " the file does not give";
            return false;
        }
        uint64_t v;
        std::memcpy(&v, b, 8);
        out->push_back(v);
    }
    return true;
}

// The functions the loader and the C runtime call before main, in their
// order: .preinit_array, then .init and .init_array, or in their place the
// function older start code hands __libc_start_main, which runs those
// itself.
bool startup_functions(const Elf &elf, uint64_t legacy_init, std::vector<uint64_t> *out, std::string *why)
{
    if (!function_array(elf, ".preinit_array", out, why))
        return false;
    if (legacy_init) {
        out->push_back(legacy_init);
        return true;
    }
    if (const Section *init = elf.section(".init"))
        out->push_back(init->addr);
    return function_array(elf, ".init_array", out, why);
}


} // namespace

// The start code as the kernel leaves the process: the stack pointer on
// argc, aligned to 16 bytes, %rdx the loader's finalizer and every other
// register unknown. It must come to its call of __libc_start_main by a
// straight path; what it calls on the way is judged as anywhere else.
bool Machine::run_entry()
{
    s = State{};
    s.pc = p_.elf().entry;
    // Stack offsets count from main's entry, where the pointer is 8 past a
    // multiple of 16; at the process's entry it is one.
    s.gpr[4] = Int::of(Int::Base::Stack, 8);
    entry = true;
    data_known = true; // nothing has run yet: static data is the file's

    std::unordered_set<uint64_t> seen;
    for (;;) {
        if (!seen.insert(s.pc).second) {
            char at[64];
            std::snprintf(at, sizeof at, "%#llx", static_cast<unsigned long long>(s.pc));
            fail(std::string("the start code runs ") + at + " again before it calls __libc_start_main: a loop");
            break;
        }
        if (!step())
            break;
    }
    entry = false;
    data_known = false; // until what runs before main is followed
    stopped = false;
    recording_ = false;
    history_.clear();
    head_ = 0;
    skip_ = misses_ = 0;
    if (failure_.empty() && !main_)
        fail("the start code ends before it calls __libc_start_main");
    return failure_.empty();
}

// The call of __libc_start_main: main in %rdi, and from older start code
// the functions that run the constructors (%rcx) and the destructors (%r8).
void Machine::libc_start_main()
{
    auto code = [this](const Int &v) {
        size_t available = 0;
        return v.is_number() && p_.elf().code(static_cast<uint64_t>(v.v), &available) != nullptr;
    };
    Int main = s.gpr[7];
    const Int init = s.gpr[1], fini = s.gpr[8];
    // Text holds no data: main loaded from the GOT (clang's large code
    // model) is then its symbol.
    if (!main.known() && p_.elf().sections.empty() && p_.function("main"))
        main = Int::number(static_cast<int64_t>(p_.function("main")));
    if (!code(main)) {
        fail("the start code hands __libc_start_main a main the machine does not know as code");
        return;
    }
    for (auto [v, out, what] : {std::tuple<Int, uint64_t *, const char *>{init, &legacy_init_, "constructors"},
                                {fini, &legacy_fini_, "destructors"}}) {
        if (v.is_number() && v.v == 0)
            continue;
        if (!code(v)) {
            fail(std::string("the start code hands __libc_start_main a function for the ") + what +
                 " that the machine does not know as code");
            return;
        }
        *out = static_cast<uint64_t>(v.v);
    }
    main_ = static_cast<uint64_t>(main.v);
    stopped = true;
}

// A function the C runtime calls, from a call with nothing known but the
// stack, run until it returns there.
void Machine::run_function(uint64_t entry_point)
{
    s = State{};
    s.pc = entry_point;
    s.gpr[4] = Int::of(Int::Base::Stack, 0);
    push(Int::unknown()); // where it returns: the C runtime
    stopped = false;
    while (step()) {
    }
}

// Runs what runs before main, each function from a call with nothing known
// but the stack: its calls and stores are seen as main's are, and once all
// of them are followed, static data holds the file's bytes where none of
// them wrote.
void Machine::run_constructors()
{
    std::vector<uint64_t> entries;
    if (!startup_functions(p_.elf(), legacy_init_, &entries, &startup_failure_))
        return;
    data_known = true;
    startup = true;
    const auto problems_before = out.problems;
    for (uint64_t entry_point : entries) {
        run_function(entry_point);
        if (!failure_.empty()) {
            // A constructor it cannot follow leaves static data unknown,
            // and what it showed up to there stands; what it could not
            // follow there is no verdict on main.
            startup_failure_ = failure_;
            failure_.clear();
            data_known = false;
            out.problems.erase(Problem::NotUnderstood);
            if (problems_before.count(Problem::NotUnderstood))
                out.problems.insert(*problems_before.find(Problem::NotUnderstood));
            break;
        }
    }
    startup = false;
    stopped = false;
    s = State{};
    recording_ = false;
    history_.clear();
    head_ = 0;
    skip_ = misses_ = 0;
    fill_count = fill_lo = fill_hi = 0;
    fill = Fill{};
    widened.clear();
}

// atexit(f), __cxa_atexit(f, arg, dso) or on_exit(f, arg): f runs at exit,
// after those registered later, with its argument.
void Machine::register_at_exit(const std::string &name)
{
    const Int f = s.gpr[7], arg = s.gpr[6];
    size_t available = 0;
    ExitCall c;
    if (f.base == Int::Base::Import && f.w == 0 && !p_.slot_import(static_cast<uint64_t>(f.v)).empty()) {
        c.import = p_.slot_import(static_cast<uint64_t>(f.v)); // a library's function, called at exit
    } else if (!f.is_number() || !p_.elf().code(static_cast<uint64_t>(f.v), &available)) {
        not_followed_call("a function registered by " + name + " to run at exit that the machine does not know as code");
        return;
    }
    c.function = static_cast<uint64_t>(f.v);
    if (name == "__cxa_atexit")
        c.rdi = arg;
    else if (name == "on_exit")
        c.rdi = Int::number(0), c.rsi = arg; // the status main returned, proved 0 where exit runs them here
    if (s.exiting)
        s.at_exit.insert(s.at_exit.begin(), c); // registered while exit runs: it runs next
    else if (after)
        s.registered.push_back(c);
    else
        registered_.push_back(c);
}

bool Machine::begin_exit()
{
    const Int status = s.gpr[0];
    if (!status.is_number() || (status.v & 0xffffffff) != 0)
        return false;
    std::vector<ExitCall> calls(registered_);
    calls.insert(calls.end(), s.registered.begin(), s.registered.end());
    std::reverse(calls.begin(), calls.end());
    // The loader's finalizer, registered before anything of the program's,
    // runs last: the destructors older start code handed over, then the
    // binary's .fini_array from its last entry, then .fini.
    std::vector<uint64_t> fini;
    if (legacy_fini_)
        fini.push_back(legacy_fini_);
    std::vector<uint64_t> array;
    std::string why;
    if (!function_array(p_.elf(), ".fini_array", &array, &why)) {
        not_followed_call(why);
        return false;
    }
    fini.insert(fini.end(), array.rbegin(), array.rend());
    if (const Section *f = p_.elf().section(".fini"))
        fini.push_back(f->addr);
    for (uint64_t f : fini) {
        ExitCall c;
        c.function = f;
        calls.push_back(c);
    }
    s.at_exit = std::move(calls);
    s.exiting = true;
    return next_at_exit();
}

// The next function exit runs on this path, from a call with nothing of
// main's left but the stack; false once none is left, and the path ends.
bool Machine::next_at_exit()
{
    // A library's function registered (the profiler's last write) is a
    // call of that import.
    while (!s.at_exit.empty() && !s.at_exit.front().import.empty()) {
        const ExitCall c = s.at_exit.front();
        s.at_exit.erase(s.at_exit.begin());
        clobber_for_call();
        s.gpr[7] = c.rdi;
        s.gpr[6] = c.rsi;
        run_import(*this, c.import);
        if (!failure_.empty() || stopped)
            return true;
    }
    if (s.at_exit.empty())
        return false;
    const ExitCall c = s.at_exit.front();
    s.at_exit.erase(s.at_exit.begin());
    s.gpr.fill(Int::unknown());
    for (auto &v : s.vec)
        v.fill(Lane::unknown());
    s.flags = Flags{};
    s.stack.clear();
    s.gpr[4] = Int::of(Int::Base::Stack, 0);
    s.gpr[7] = c.rdi;
    s.gpr[6] = c.rsi;
    push(Int::unknown());
    s.pc = c.function;
    return true;
}

bool Machine::back_to_runtime(const Int &back)
{
    if (startup && back.base == Int::Base::Unknown) {
        stopped = true;
        return true;
    }
    if (after && s.exiting && !back.is_number()) {
        if (!next_at_exit())
            stopped = true;
        return true;
    }
    return false;
}

// What the loader maps, as the kernel maps it: program headers in order,
// a later mapping over an earlier one. Code under another mapping, or an
// entry point outside the code, is not what the file's code says.
std::string mapping_problem(const Elf &elf)
{
    const auto &segs = elf.segments;
    bool entry_in_code = false;
    for (size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].type != PT_LOAD)
            continue;
        if ((segs[i].flags & PF_X) && elf.entry >= segs[i].vaddr && elf.entry - segs[i].vaddr < segs[i].filesz)
            entry_in_code = true;
        for (size_t j = i + 1; j < segs.size(); ++j) {
            if (segs[j].type != PT_LOAD || !((segs[i].flags | segs[j].flags) & PF_X))
                continue;
            const uint64_t a0 = segs[i].vaddr, a1 = a0 + segs[i].memsz, b0 = segs[j].vaddr, b1 = b0 + segs[j].memsz;
            if (a0 < b1 && b0 < a1)
                return "loadable segments overlap, one of them code: the loader's later mapping wins";
        }
    }
    // Text from objdump has no headers, and its entry is only what it names.
    if (!elf.sections.empty() && !entry_in_code)
        return "the entry point lies outside the code the file maps";
    return "";
}

Result<Run> Machine::run()
{
    const std::string mapped = mapping_problem(p_.elf());
    if (!mapped.empty()) {
        problem(Problem::NotUnderstood, mapped);
        return success(out);
    }
    // Text from objdump may hold no start code: main is then its symbol.
    size_t available = 0;
    if (!p_.elf().sections.empty() || p_.elf().code(p_.elf().entry, &available)) {
        if (!run_entry()) {
            out.problems.emplace(Problem::NotUnderstood, failure_);
            return success(out);
        }
    } else {
        main_ = p_.function("main");
    }
    if (!main_)
        return failure<Run>("no main: neither its symbol nor an entry point that names it");
    run_constructors();
    failure_.clear();
    s = State{};
    s.pc = main_;
    s.gpr[4] = Int::of(Int::Base::Stack, 0);
    while (step()) {
    }
    out.started = timed || after;
    if (!failure_.empty()) {
        problem(Problem::NotUnderstood, failure_);
        return success(out);
    }
    if (!timed) {
        problem(Problem::ClockReadings, "main never reads the C library's clock");
        return success(out);
    }
    if (stopped && !out.problems.count(Problem::ClockReadings))
        after_the_end();
    finish();
    // What runs before main and was not followed may have done anything: a
    // GOT slot rewritten, a handler installed.
    if (!startup_failure_.empty())
        out.problems.emplace(Problem::NotUnderstood, "what runs before main cannot be followed: " + startup_failure_);
    // An import that makes other work run is not shown harmless by main
    // never calling it, where code the machine does not run may.
    for (const auto &slot : p_.elf().imports)
        for (const char *name : concurrent_imports)
            if (slot.second == name && !imports_called.count(name) && !out.problems.count(Problem::WorkBesideTheProgram)) {
                out.problems.emplace(Problem::NotUnderstood, "it imports " + slot.second +
                                                                 ", which makes other work run, and nothing the machine "
                                                                 "ran calls it: code it did not run may");
                break;
            }
    return success(out);
}

Result<Run> run_timed_region(const Program &program)
{
    Machine m(program);
    return m.run();
}

} // namespace sumcheck
