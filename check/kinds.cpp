/*
 * Keeps the verdict kinds in one constant table and answers lookups from it: by enum value, by
 * spelled name, by iteration, and as a Markdown table. Lookup by value is plain indexing, so a
 * row's position must equal its enumerator's number, and the static assertions stop the build when
 * the order or the row count is off. The table is constant and lives as long as the program, so
 * the pointers and references handed out stay valid and callers own nothing.
 */
#include "kinds.h"

namespace sumcheck {

namespace {

// Short names for the two ShownBy bits, so a row can write `code | run` for a kind that both
// halves can show. That expression is an int, and the braces accept it for the uint8_t field only
// because it is a constant whose value, 3, fits.
constexpr uint8_t code = ByMachineCode, run = ByRun;

// In the enum's order: kind_of() indexes it, and the check below holds it so.
constexpr KindInfo table[] = {
    {Problem::NotUnderstood, "NotUnderstood", code,
     "a shape the check cannot follow; it is never passed, and alone it is status 2, not a rejection"},
    {Problem::ClockReadings, "ClockReadings", code,
     "not one start reading followed by one end reading, or the start reading overwritten before the end is read"},
    {Problem::KernelOutsideTimedRegion, "KernelOutsideTimedRegion", code, "kernel work before the start or after the end reading"},
    {Problem::NoKernel, "NoKernel", code, "no chain of additions between the readings"},
    {Problem::CallInTimedRegion, "CallInTimedRegion", code, "a call of anything but the kernel"},
    {Problem::StoreInTimedRegion, "StoreInTimedRegion", code,
     "a store other than keeping the sum or the start reading across the next call"},
    {Problem::LoopThatIsNotTheKernel, "LoopThatIsNotTheKernel", code,
     "a loop that adds nothing into the sum (an integer loop included)"},
    {Problem::OtherWorkInTimedRegion, "OtherWorkInTimedRegion", code,
     "other arithmetic on doubles, x87, system, timing or divide instructions, or elements loaded that no add into "
     "the sum uses"},
    {Problem::MoreThanOnePass, "MoreThanOnePass", code, "the kernel runs twice, or inside another loop"},
    {Problem::FusedMultiplyAdd, "FusedMultiplyAdd", code, "a term is not rounded on its own before it is added"},
    {Problem::SinglePrecision, "SinglePrecision", code, "float arithmetic in the kernel"},
    {Problem::VectorLanes, "VectorLanes", code, "a packed add into the sum: partial sums in vector lanes"},
    {Problem::SecondAccumulator, "SecondAccumulator", code, "a second partial sum beside the first"},
    {Problem::TermsAddedTogether, "TermsAddedTogether", code, "two terms added together before they reach the sum"},
    {Problem::UndoubledElement, "UndoubledElement", code, "an element added without being doubled first"},
    {Problem::SumInMemory, "SumInMemory", code, "the sum reloaded from memory at every step: an unoptimized build"},
    {Problem::IntegerWork, "IntegerWork", code,
     "integer work that neither walks the array nor ends the loop (a hash in the kernel's loop), or integer "
     "arithmetic on data, in general or vector registers"},
    {Problem::SecondMemoryStream, "SecondMemoryStream", code,
     "a load from anything but the summed array or the stack (another array, static data)"},
    {Problem::OutOfOrder, "OutOfOrder", code,
     "a doubled element added other than the next in ascending order: descending, strided, repeated, permuted"},
    {Problem::WrongElementCount, "WrongElementCount", code,
     "the sum at the end reading holds other than all 10,000,000 doubled elements"},
    {Problem::WorkBesideTheProgram, "WorkBesideTheProgram", code,
     "calls of imports that make other work run while the clock runs (threads, timers, signal handlers, processes, "
     "`syscall`, `dlsym`, `-pg`'s `mcount`), or a `syscall` instruction"},
    {Problem::SamplesNotUnseeded, "SamplesNotUnseeded", code | run,
     "not 10,000,000 calls of `rand()` before the first reading (a constructor's included), a draw through "
     "`random()` before it, any draw between the readings (`rand_r()` included), or the generator seeded "
     "(`srand`, `srandom`, `initstate`, `setstate`, `srand48`, ...)"},
    {Problem::ArrayNotTheSamples, "ArrayNotTheSamples", code,
     "an element of the array the pass sums is not `rand()`'s draw of its index divided by 2147483647.0 when the "
     "start reading is taken: a sample scaled, a draw multiplied by a reciprocal or divided by another number, stored "
     "unscaled or as an integer, samples stored in another order, or an element the fill never stored"},
    {Problem::NotTheReport, "NotTheReport", code,
     "after the end reading, standard output gets other than one `printf` (or `__printf_chk`) of the program's "
     "format, read from read-only bytes, with the final sum divided once by 10000000.0: a second report, another "
     "format, a format in writable data, a mean multiplied by 1e-7, a line written by `puts`, or `main` returning 0 "
     "on a path that printed no report"},
    {Problem::MeanNotTheSum, "MeanNotTheSum", run,
     "the printed mean's bits are not the strictly ordered doubled sum's (both shown as hexadecimal floats and "
     "decimals): other samples, scaled ones, another order"},
    {Problem::OtherActivityInTimedRegion, "OtherActivityInTimedRegion", run,
     "another thread, a process the program started still running, an armed interval timer, a POSIX timer, a perf "
     "event or `timerfd` descriptor, or a handler for any signal at a reading (`-pg` arms `ITIMER_PROF` and handles "
     "`SIGPROF`), or more than 0.5 ms of processor time taken by other threads between the readings"},
    {Problem::TimeNotFromClock, "TimeNotFromClock", run,
     "a report printed though the C library's `clock()` was not called once on each side of the pass (a `clock` of "
     "the program's own), a printed time its readings do not give, readings whose values disagree with the "
     "processor time the witness reads beside them (a `clock` whose values the program chose), or readings less "
     "than half this core's floor apart in processor time, measured in a clean process and in the run, which cannot "
     "have been around the pass (a constructor that redirected `clock`'s GOT slot, reading twice in a row)"},
    {Problem::NotTheReportLine, "NotTheReportLine", run,
     "standard output is not exactly one report line made of the witnessed values, or no report went through "
     "`printf`"},
};

// Compares each row's enumerator with the row's own index at compile time. If the rows for
// NoKernel (3) and CallInTimedRegion (4) were swapped, row 3 would hold the value 4 and the result
// would be false. Rows missing from the end would go unseen here, because the loop runs over the
// rows and not over the enum.
constexpr bool in_order()
{
    for (size_t k = 0; k < sizeof table / sizeof table[0]; ++k)
        if (static_cast<size_t>(table[k].problem) != k)
            return false;
    return true;
}
// Without this, a misplaced row would still compile, and kind_of would return another kind's name
// and meaning.
static_assert(in_order(), "the table of kinds is in the enum's order");
// Covers the rows at the end: NotTheReportLine is 27, so there must be 28 rows. The last
// enumerator is named by hand, so appending a kind after it means naming the new one here as well
// as adding its row.
static_assert(static_cast<size_t>(Problem::NotTheReportLine) + 1 == sizeof table / sizeof table[0],
              "every kind has its row");

} // namespace

// The table is private to this source file, so these two members are how a range-for over
// all_kinds elsewhere reaches the rows.
const KindInfo *AllKinds::begin() const { return table; }
// One past the last row, computed from the array's size, so it follows the table as rows are
// added.
const KindInfo *AllKinds::end() const { return table + sizeof table / sizeof table[0]; }

// The index is not checked, so p must be one of the enumerators; a value cast from an arbitrary
// integer could read past the table.
const KindInfo &kind_of(Problem p) { return table[static_cast<size_t>(p)]; }

const char *problem_name(Problem p) { return kind_of(p).name; }

// Compares whole names with case counting, so "noKernel" or a name with a trailing space finds
// nothing. On a miss *p keeps its old value, so callers must look at the result before using it.
bool kind_named(const std::string &name, Problem *p)
{
    for (const KindInfo &k : table)
        if (name == k.name) {
            *p = k.problem;
            return true;
        }
    return false;
}

// Rows come out in enum order with their text copied as it stands, so a `|` inside a meaning would
// split its cell. Rewording a meaning changes this output, and the README's table has to change
// with it.
std::string kinds_table()
{
    std::string t = "| kind | shown by | what it means |\n|---|---|---|\n";
    for (const KindInfo &k : table) {
        // The parentheses are needed because == binds tighter than |. A shown_by of 3 gives
        // "machine code, run", 2 gives "run", and what remains, 1, gives "machine code".
        const char *by = k.shown_by == (code | run) ? "machine code, run" : k.shown_by == run ? "run" : "machine code";
        // The std::string in the middle makes the + operators concatenate; two character pointers
        // cannot be added.
        t += "| `" + std::string(k.name) + "` | " + by + " | " + k.meaning + " |\n";
    }
    return t;
}

} // namespace sumcheck
