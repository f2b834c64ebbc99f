// The values the model machine computes with. Integers are concrete, or an
// offset from a base the machine cannot know as a number (the stack pointer
// at main's entry, the start reading). Doubles are symbolic, one per 64-bit
// lane: an element x[j], a doubled element 2*x[j], the partial sum S_k of the
// first k doubled elements added in order from +0.0, a constant, or a value
// the sum must never depend on; before the first reading also rand()'s
// results and the samples made from them, which the fill stores.
#pragma once

#include "kinds.h"

#include <cstdint>

namespace sumcheck {

struct Lane {
    enum class Kind : uint8_t {
        Unknown, // nothing the sum may use: a value the region did not make from the elements
        Const,   // a constant, bits in `n`
        Elem,    // x[n]
        Double,  // 2*x[n], rounded on its own
        Sum,     // S_n
        Bad,     // made from the elements or the sum in a way the sum must not be: `problem` says how
        Draw,    // rand()'s n-th result (from 0, in call order), converted to a double: exact
        Sample,  // Draw n divided by 2147483647.0: the n-th sample, as the fill must store it
        Mean,    // S_n divided by 10000000.0, after the end reading
    };
    Kind kind = Kind::Unknown;
    Problem problem = Problem::NotUnderstood;
    int64_t n = 0;

    static Lane unknown() { return {}; }
    static Lane constant(uint64_t bits) { return {Kind::Const, Problem::NotUnderstood, static_cast<int64_t>(bits)}; }
    static Lane of(Kind k, int64_t n) { return {k, Problem::NotUnderstood, n}; }
    static Lane bad(Problem p) { return {Kind::Bad, p, 0}; }
    // +0.0, where every chain starts: S_0.
    bool is_start() const { return (kind == Kind::Const && n == 0) || (kind == Kind::Sum && n == 0); }
    bool operator==(const Lane &o) const
    {
        return kind == o.kind && (kind == Kind::Unknown || (kind == Kind::Bad ? problem == o.problem : n == o.n));
    }
    bool operator!=(const Lane &o) const { return !(*this == o); }
};

struct Int {
    // Import: v is a GOT slot's address; Bits: a double's bits moved into a
    // general register, the double in `lane`; Thread: the word at %fs:v (the
    // stack protector's canary), the same throughout the run; Draw: rand()'s
    // v-th result, a number in [0, 2147483647], so its sign and zero
    // extensions agree; DrawLow: the same in the low 32 bits alone, as the
    // call returns it, the upper half not defined. After the end reading:
    // End: that reading; Ticks: the readings' unsigned difference divided by
    // v, rounded down; TicksLow: the same in the low 32 bits, zero-extended;
    // TicksHigh: the high half of Ticks v times the constant w, as a
    // multiply by a reciprocal leaves it in %rdx. The signed forms, D being
    // the readings' difference as a signed number: SignedHigh: the high
    // half of D times the constant v taken as unsigned (w = 1: as imul
    // leaves it for a v of 2^63 or more, before D is added back);
    // SignedBelow: D divided by v toward zero, less one where D is
    // negative (what the reciprocal's shifted high half is); SignedTicks:
    // D divided by v toward zero; Sign: v (-1 or 1) where D is negative,
    // else 0. For the last three, w = 32 says that only the low 32 bits hold
    // the value (an int, or a logical shift of a negative high half).
    // LowZero: a value a test showed 0 in its low 32 bits, the upper half
    // not known (an int result checked before it is returned). Counter: a
    // value computed from the processor's own counters (rdtsc, rdtscp,
    // rdpmc) and constants alone, never from the clock's readings. Stream:
    // the C library's stdin (v 0), stdout (1) or stderr (2), as read from
    // its variable after the end reading.
    enum class Base : uint8_t {
        Unknown, Number, Stack, Start, Import, Bits, Thread, Draw, DrawLow, End, Ticks, TicksLow, TicksHigh,
        SignedHigh, SignedBelow, SignedTicks, Sign, LowZero, Counter, Stream
    };
    Base base = Base::Unknown;
    int64_t v = 0; // the number, or the offset from the base
    int64_t w = 0; // TicksHigh's multiplier; the signed forms' width (0 or 32)
    Lane lane;

    static Int number(int64_t n) { return of(Base::Number, n); }
    static Int of(Base b, int64_t n) { Int i; i.base = b; i.v = n; return i; }
    static Int unknown() { return {}; }
    static Int bits(const Lane &l) { Int i; i.base = Base::Bits; i.lane = l; return i; }
    bool known() const { return base != Base::Unknown; }
    bool is_number() const { return base == Base::Number; }
    bool operator==(const Int &o) const
    {
        return base == o.base && (base == Base::Bits ? lane == o.lane : (base == Base::Unknown || (v == o.v && w == o.w)));
    }
    bool operator!=(const Int &o) const { return !(*this == o); }
};


} // namespace sumcheck
