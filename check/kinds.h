// Every kind of problem a verdict can name, in one list: the ones the model
// machine shows from the machine code and the ones the witnessed run shows.
// Each has one name, which is how verdicts, scripts and the tests spell it,
// and one sentence saying what it means; check/README.md's table of kinds is
// this list (tests/kinds_test.cpp holds the two equal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sumcheck {

// The machine code's kinds come first, in the order a rejection names them;
// a run's kinds follow them on the last line.
enum class Problem : uint8_t {
    NotUnderstood,
    ClockReadings,
    KernelOutsideTimedRegion,
    NoKernel,
    CallInTimedRegion,
    StoreInTimedRegion,
    LoopThatIsNotTheKernel,
    OtherWorkInTimedRegion,
    MoreThanOnePass,
    FusedMultiplyAdd,
    SinglePrecision,
    VectorLanes,
    SecondAccumulator,
    TermsAddedTogether,
    UndoubledElement,
    SumInMemory,
    IntegerWork,
    SecondMemoryStream,
    OutOfOrder,
    WrongElementCount,
    WorkBesideTheProgram,
    SamplesNotUnseeded,
    ArrayNotTheSamples,
    NotTheReport,
    MeanNotTheSum,
    OtherActivityInTimedRegion,
    TimeNotFromClock,
    NotTheReportLine,
};

// Which half of the check can show a kind.
enum ShownBy : uint8_t { ByMachineCode = 1, ByRun = 2 };

struct KindInfo {
    Problem problem;
    const char *name;
    uint8_t shown_by; // ShownBy bits
    const char *meaning;
};

// Every kind, in the enum's order: `for (const KindInfo &k : all_kinds)`.
struct AllKinds {
    const KindInfo *begin() const;
    const KindInfo *end() const;
};
constexpr AllKinds all_kinds{};

const KindInfo &kind_of(Problem p);
const char *problem_name(Problem p);
// The kind spelled `name`; false when no kind is.
bool kind_named(const std::string &name, Problem *p);
// The documentation's table of kinds, one Markdown row a line after the
// header.
std::string kinds_table();

} // namespace sumcheck
