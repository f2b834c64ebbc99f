// The fill: what main stores to static memory before the first reading, and
// whether the array the pass then sums holds exactly rand()'s draws, in
// call order, each divided by 2147483647.0.
#include "machine_state.h"

#include <algorithm>
#include <cstdio>

namespace sumcheck {

namespace {

// More stores beside the run than any build of the program makes.
const size_t other_limit = 256;

std::string hex(uint64_t v)
{
    char b[24];
    std::snprintf(b, sizeof b, "%#llx", static_cast<unsigned long long>(v));
    return b;
}

// Why a value stored in the array is not the sample it must be, or "" when
// the machine does not know what it is.
std::string wrong_value(const Fill::Other &o, int64_t j, int64_t *k_here)
{
    const Lane &v = o.value;
    if (o.integer)
        return v.kind == Lane::Kind::Const  ? "a constant's bits, not a sample"
               : v.kind == Lane::Kind::Draw ? "rand()'s draw " + std::to_string(v.n) + " as an integer"
                                            : "";
    switch (v.kind) {
    case Lane::Kind::Sample:
        return *k_here == j ? "" : "sample " + std::to_string(*k_here) + " (rand()'s draw " + std::to_string(*k_here) + ")";
    case Lane::Kind::Draw:
        return "rand()'s draw " + std::to_string(v.n) + " not divided by 2147483647.0";
    case Lane::Kind::Const:
        return "a constant, not a sample";
    case Lane::Kind::Bad:
        if (v.problem == Problem::ArrayNotTheSamples)
            return v.n == 1   ? "a draw multiplied by a constant (a reciprocal rounds otherwise than the division)"
                   : v.n == 2 ? "a draw divided by another number than 2147483647.0"
                              : "a sample or a draw with further arithmetic on it";
        return "";
    default:
        return "";
    }
}

} // namespace

void Machine::fill_store(int64_t addr, unsigned bytes, const std::vector<Slot> &values)
{
    MemoryRecord *rec = last_memory();
    if (rec) {
        rec->bytes = bytes;
        if (!values.empty())
            rec->first = values[0].is_int ? (values[0].i.base == Int::Base::Bits ? values[0].i.lane : Lane::unknown()) : values[0].l;
    }
    // Samples in order, at the run's next place.
    bool samples = !values.empty() && bytes == 8 * values.size() && addr % 8 == 0;
    for (size_t k = 0; k < values.size() && samples; ++k) {
        const Lane &l = values[k].is_int ? values[k].i.lane : values[k].l;
        samples = (!values[k].is_int || values[k].i.base == Int::Base::Bits) && l.kind == Lane::Kind::Sample &&
                  l.n == (values[0].is_int ? values[0].i.lane : values[0].l).n + static_cast<int64_t>(k);
    }
    if (samples) {
        const int64_t k = (values[0].is_int ? values[0].i.lane : values[0].l).n;
        if (!fill.started) {
            fill.started = true;
            fill.origin = addr - 8 * k;
            fill.first = fill.next = k;
        }
        if (addr == fill.origin + 8 * k && k >= fill.next) {
            if (k > fill.next) {
                note_fill_skip();
                if (!fill.hole) {
                    fill.hole = true;
                    fill.hole_lo = fill.next, fill.hole_hi = k;
                }
            }
            fill.next = k + static_cast<int64_t>(values.size());
            if (rec)
                rec->in_order = static_cast<int64_t>(values.size());
            return;
        }
    }
    if (fill.others.size() >= other_limit) {
        if (fill.lost.empty())
            fill.lost = "more stores beside the fill than the machine keeps";
        return;
    }
    Fill::Other o;
    o.lo = static_cast<uint64_t>(addr);
    o.hi = o.lo + bytes;
    o.t = fill.started ? fill.next - fill.first : 0;
    o.at = o.lo;
    if (values.empty()) {
        o.value = Lane::unknown();
    } else if (values[0].is_int && values[0].i.base != Int::Base::Bits) {
        o.integer = true;
        const Int &i = values[0].i;
        o.value = i.is_number() ? Lane::constant(static_cast<uint64_t>(i.v))
                  : i.base == Int::Base::Draw || i.base == Int::Base::DrawLow ? Lane::of(Lane::Kind::Draw, i.v)
                                                                               : Lane::unknown();
    } else {
        o.value = values[0].is_int ? values[0].i.lane : values[0].l;
        // A store of several lanes: each must be of one kind with the first,
        // samples in order.
        for (size_t k = 1; k < values.size(); ++k) {
            const Lane &l = values[k].is_int ? values[k].i.lane : values[k].l;
            if (l.kind != o.value.kind || (l.kind == Lane::Kind::Sample && l.n != o.value.n + static_cast<int64_t>(k)))
                o.value = Lane::unknown();
        }
        if (values.size() > 1 && o.value.kind == Lane::Kind::Sample)
            o.slope = 1;
    }
    if (rec)
        rec->other = static_cast<int64_t>(fill.others.size());
    fill.others.push_back(o);
}

bool Machine::fill_skip(const Iteration &a, const Iteration &b, int64_t m)
{
    int64_t per = 0;
    bool moving = false; // stores beside the run to other addresses each iteration
    for (size_t k = 0; k < b.memory.size(); ++k) {
        const MemoryRecord &r = b.memory[k];
        if (!r.store || r.addr.base != Int::Base::Number)
            continue;
        per += r.in_order;
        moving |= r.in_order == 0 && r.addr.v != a.memory[k].addr.v;
    }
    // A run and stores that move beside it in one loop, or a run that steps
    // over samples: the machine does not follow which store is last where.
    // A store to one place each iteration (a coverage counter) is last
    // there at the loop's end.
    if (b.fill_skipped || (per > 0 && moving))
        return false;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < b.memory.size(); ++k) {
            const MemoryRecord &x = a.memory[k], &y = b.memory[k];
            if (!y.store || y.addr.base != Int::Base::Number)
                continue;
            const int64_t dd = static_cast<int64_t>(static_cast<uint64_t>(y.addr.v) - static_cast<uint64_t>(x.addr.v));
            if (y.in_order) {
                if (x.in_order != y.in_order || dd != 8 * per || y.first.kind != Lane::Kind::Sample ||
                    x.first.kind != Lane::Kind::Sample || y.first.n - x.first.n != per)
                    return false;
                continue;
            }
            if (y.other < 0 || static_cast<size_t>(y.other) >= fill.others.size() || x.bytes != y.bytes)
                return false;
            if (pass == 0)
                continue;
            Fill::Other &o = fill.others[static_cast<size_t>(y.other)];
            o.t = fill.started ? fill.next + per * m - fill.first : 0;
            const uint64_t last = static_cast<uint64_t>(y.addr.v) + static_cast<uint64_t>(dd) * static_cast<uint64_t>(m);
            o.lo = std::min(o.lo, last);
            o.hi = std::max(o.hi, last + y.bytes);
            if (o.value.kind == Lane::Kind::Sample) {
                const int64_t dn = y.first.n - x.first.n;
                if (x.first.kind != Lane::Kind::Sample || dd == 0 || dd % 8 || (dn * 8) % dd || (o.slope && o.slope != dn * 8 / dd))
                    o.value = Lane::unknown();
                else
                    o.slope = dn * 8 / dd;
            } else if (x.first != y.first || o.integer) {
                // What an integer store stored each time is not kept.
                o.value = Lane::unknown();
            }
        }
    fill.next += per * m;
    return true;
}

namespace {

// The fill as it stands at the first reading, against the array the pass
// sums: [lo, hi), x[0] at lo.
struct FillAtReading {
    const Fill &fill;
    uint64_t lo, hi;
    int64_t array;
    bool run_is_array; // the run's samples went to the array, sample k to x[k]

    // Whether the run stores slot j after the sequence time t.
    bool run_rewrites(int64_t j, int64_t t) const
    {
        if (!run_is_array || j < fill.first || j >= fill.next || (fill.hole && j >= fill.hole_lo && j < fill.hole_hi))
            return false;
        return j - fill.first >= t;
    }
    // Whether a store beside the run after the one numbered `after` covers addr.
    bool later_other(size_t after, uint64_t addr) const
    {
        for (size_t q = after + 1; q < fill.others.size(); ++q)
            if (addr + 8 > fill.others[q].lo && addr < fill.others[q].hi)
                return true;
        return false;
    }
    bool any_other(uint64_t addr) const { return later_other(static_cast<size_t>(-1), addr); }
    std::string fault(int64_t j, const std::string &what) const
    {
        return "x[" + std::to_string(j) + "] (at " + hex(lo + 8 * static_cast<uint64_t>(j)) + ") holds " + what +
               ", not rand()'s draw " + std::to_string(j) + " divided by 2147483647.0";
    }

    // The stores beside the run that stand at the reading: an element one
    // of them proves wrong, or "" and, in *unknown_why, the first whose
    // value the machine cannot tell.
    std::string standing_stores(std::string *unknown_why) const
    {
        for (size_t q = 0; q < fill.others.size(); ++q) {
            const Fill::Other &o = fill.others[q];
            const uint64_t from = std::max(o.lo, lo), to = std::min(o.hi, hi);
            if (from >= to)
                continue;
            const uint64_t first_slot = (from - lo) / 8, last_slot = (to - 1 - lo) / 8;
            // Each end of it either rewritten or a value it proves wrong;
            // what lies between is rewritten too when the run rewrote both
            // ends.
            bool by_run = true, rewritten = true;
            for (uint64_t slot : {first_slot, last_slot}) {
                const int64_t j = static_cast<int64_t>(slot);
                if (run_rewrites(j, o.t))
                    continue;
                by_run = false;
                if (later_other(q, lo + 8 * slot))
                    continue;
                rewritten = false;
                int64_t k_here = o.value.n + o.slope * ((static_cast<int64_t>(lo + 8 * slot) - static_cast<int64_t>(o.at)) / 8);
                const std::string what = wrong_value(o, j, &k_here);
                if (!what.empty())
                    return fault(j, what);
            }
            if (rewritten && (by_run ? !fill.hole : last_slot - first_slot < 2))
                continue;
            // What it stored between, or a value it does not know: a sample
            // in its place, only if the machine can tell.
            const bool in_place = o.value.kind == Lane::Kind::Sample && !o.integer &&
                                  (o.slope == 1 || first_slot == last_slot) &&
                                  o.value.n == static_cast<int64_t>((o.at - lo) / 8) && (o.at - lo) % 8 == 0;
            if (!in_place && unknown_why->empty())
                *unknown_why = "a store at " + hex(o.lo) + " in the array whose value the machine does not follow";
        }
        return "";
    }

    // The run's own samples, where it stored them elsewhere than at their
    // index and nothing later rewrote them.
    std::string shifted_run() const
    {
        if (!fill.started || run_is_array)
            return "";
        const int64_t shift = (fill.origin - array) / 8;
        if ((fill.origin - array) % 8 != 0 || shift == 0)
            return "";
        for (int64_t k : {fill.first, fill.next - 1}) {
            const int64_t j = k + shift;
            const uint64_t addr = lo + 8 * static_cast<uint64_t>(j);
            if (j < 0 || j >= elements)
                continue;
            bool rewritten = false;
            for (const Fill::Other &o : fill.others)
                rewritten |= o.t > k - fill.first && addr + 8 > o.lo && addr < o.hi;
            if (!rewritten)
                return fault(j, "sample " + std::to_string(k) + " (rand()'s draw " + std::to_string(k) + ")");
        }
        return "";
    }

    // Elements the run never stored, where nothing else did either.
    std::string unstored() const
    {
        if (!run_is_array)
            return "";
        std::vector<std::pair<int64_t, int64_t>> holes;
        if (fill.first > 0)
            holes.push_back({0, fill.first});
        if (fill.hole)
            holes.push_back({fill.hole_lo, fill.hole_hi});
        if (fill.next < elements)
            holes.push_back({fill.next, elements});
        for (const auto &h : holes)
            if (h.first < h.second && h.first >= 0 && h.first < elements && !any_other(lo + 8 * static_cast<uint64_t>(h.first)))
                return fault(h.first, "what the file gave it: the fill never stored a sample there");
        return "";
    }
};

} // namespace

void Machine::judge_fill()
{
    if (!fill.lost.empty()) {
        fail("the fill cannot be followed: " + fill.lost);
        return;
    }
    const uint64_t lo = static_cast<uint64_t>(array);
    const FillAtReading at{fill, lo, lo + 8 * static_cast<uint64_t>(elements), array, fill.started && fill.origin == array};
    // A fault found is shown only once the pass is proved to sum this array
    // (see finish).
    std::string unknown_why;
    if (!(fill.fault = at.standing_stores(&unknown_why)).empty() || !(fill.fault = at.shifted_run()).empty() ||
        !(fill.fault = at.unstored()).empty())
        return;
    // Text from objdump has no data sections: the divisor the fill loads is
    // unknown there, so its samples' values are not proved, only the faults
    // shown without it.
    if (p_.elf().sections.empty())
        return;
    if (!unknown_why.empty()) {
        fail("the array's values cannot be followed: " + unknown_why);
        return;
    }
    if (!at.run_is_array || fill.first != 0 || fill.hole || fill.next < elements)
        fail("the array's values cannot be followed: the samples are not stored in order from x[0]");
}

void Machine::first_reading(const std::string &how)
{
    timed = true;
    have_array = fill_count == elements && fill_hi - fill_lo == 8 * (elements - 1);
    array = fill_lo;
    // Samples stored in order from the first draw place the array where
    // the first of them went, though the fill left a gap.
    if (!have_array && fill.started && fill.first == 0 && fill.lost.empty() && before_failure_.empty()) {
        have_array = true;
        array = fill.origin;
    }
    if (rand_calls != elements && before_failure_.empty())
        problem(Problem::SamplesNotUnseeded,
                std::to_string(rand_calls) + " calls of rand() before the first reading, not 10,000,000");
    if (!before_failure_.empty())
        problem(Problem::NotUnderstood, before_failure_);
    else if (!have_array)
        fail("no array of 10,000,000 doubles filled before the first reading" + how);
    else
        judge_fill();
}

} // namespace sumcheck
