// The values the model machine computes with. Integers are concrete, or an
// offset from a base the machine cannot know as a number (the stack pointer
// at main's entry, the start reading). Doubles are symbolic, one per 64-bit
// lane: an element x[j], a doubled element 2*x[j], the partial sum S_k of the
// first k doubled elements added in order from +0.0, a constant, or a value
// the sum must never depend on; before the first reading also rand()'s
// results and the samples made from them, which the fill stores.
#pragma once

#include <cstdint>

namespace sumcheck {

// What a kernel run can get wrong; the names are those the tool prints.
enum class Problem : uint8_t {
    NotUnderstood,            // a shape the model cannot follow: never passed
    ClockReadings,            // not two readings of the C library's clock, or the start lost between them
    KernelOutsideTimedRegion, // chain additions before the start reading
    NoKernel,                 // no chain of additions between the readings
    CallInTimedRegion,        // a call of anything but the kernel
    StoreInTimedRegion,       // a store outside the stack frame, or a store per element
    LoopThatIsNotTheKernel,   // a loop that adds nothing into the sum
    OtherWorkInTimedRegion,   // per-element work the sum does not need, system or timing instructions
    MoreThanOnePass,          // the elements summed again after all of them were
    FusedMultiplyAdd,         // a term not rounded on its own before it is added
    SinglePrecision,          // float arithmetic on the data
    VectorLanes,              // partial sums in vector lanes
    SecondAccumulator,        // a second partial sum beside the first
    TermsAddedTogether,       // two terms added before they reach the sum
    UndoubledElement,         // an element added without being doubled first
    SumInMemory,              // the sum stored and reloaded at every step
    IntegerWork,              // integer work per element that neither walks the array nor ends the loop
    SecondMemoryStream,       // loads from anything but the array or the stack
    OutOfOrder,               // a doubled element added other than next in ascending order
    WrongElementCount,        // the sum ends with other than all 10,000,000 elements
    WorkBesideTheProgram,     // imports that make other work run while the clock runs
    SamplesNotUnseeded,       // not 10,000,000 calls of rand() before the start reading, or the generator seeded
    ArrayNotTheSamples,       // an element of the summed array is not rand()'s draw of its index divided by 2147483647.0
    NotTheReport,             // standard output gets other than one printf of the program's format and mean
};

const char *problem_name(Problem p);
const Problem all_problems[] = {
    Problem::NotUnderstood, Problem::ClockReadings, Problem::KernelOutsideTimedRegion, Problem::NoKernel,
    Problem::CallInTimedRegion, Problem::StoreInTimedRegion, Problem::LoopThatIsNotTheKernel,
    Problem::OtherWorkInTimedRegion, Problem::MoreThanOnePass, Problem::FusedMultiplyAdd,
    Problem::SinglePrecision, Problem::VectorLanes, Problem::SecondAccumulator, Problem::TermsAddedTogether,
    Problem::UndoubledElement, Problem::SumInMemory, Problem::IntegerWork, Problem::SecondMemoryStream,
    Problem::OutOfOrder, Problem::WrongElementCount, Problem::WorkBesideTheProgram, Problem::SamplesNotUnseeded,
    Problem::ArrayNotTheSamples, Problem::NotTheReport,
};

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
    // multiply by a reciprocal leaves it in %rdx.
    enum class Base : uint8_t { Unknown, Number, Stack, Start, Import, Bits, Thread, Draw, DrawLow, End, Ticks, TicksLow, TicksHigh };
    Base base = Base::Unknown;
    int64_t v = 0; // the number, or the offset from the base
    int64_t w = 0; // TicksHigh's multiplier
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
