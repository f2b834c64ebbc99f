// The kernel beside the floor it can reach on this machine, and beside a
// reordered sum that shows what the strict order costs. The strictly ordered
// sum is one dependent chain of scalar additions, so no pass can be faster
// than one addition's latency per element: the ratio kernel / floor says how
// close the kernel comes, whatever the clock speed.
//
// Every benchmark does about N = 10,000,000 additions per iteration and
// reports its cost per element (per addition for the floor) in the
// per_element counter: compare that from row to row, not the Time column,
// since above 4 MB a pass does not divide N evenly and an iteration does
// fewer additions (8.4 million at 64 MB).
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"
#include "bench/sum2_whole.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <time.h>
#include <vector>

namespace {

const size_t N = 10000000;

// Working sets of the sweep, in bytes: 4 KB, then powers of two, then the
// program's whole buffer. "From memory" and "in cache" are two of them.
const int64_t smallest = 4 << 10;
const int64_t whole = N * sizeof(double); // 80 MB, what the program reads
const int64_t in_cache = 256 << 10;       // out of any current L1, in L2 where L2 is larger

double *samples()
{
    static double *x = random_array_10million();
    return x;
}

// Seconds per element, which the console shows as e.g. "940p" (picoseconds)
// and JSON as a plain number of seconds.
benchmark::Counter per_element(size_t elements_per_iteration)
{
    return benchmark::Counter((double)elements_per_iteration,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same doubled elements summed in four independent accumulators, which
// is the reordering a reassociating build would do. It gives other bits than
// the kernel for some inputs; here it only shows what the order costs: four
// chains in flight instead of one, until memory cannot keep up.
double sum2_four(size_t n, const double *x)
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a0 += x[i] + x[i];
        a1 += x[i + 1] + x[i + 1];
        a2 += x[i + 2] + x[i + 2];
        a3 += x[i + 3] + x[i + 3];
        // Each accumulator in a register of its own: otherwise g++ packs
        // them two by two into vector lanes, two chains instead of four.
        asm("" : "+x"(a0), "+x"(a1), "+x"(a2), "+x"(a3));
    }
    for (; i < n; ++i)
        a0 += x[i] + x[i];
    return (a0 + a1) + (a2 + a3);
}

// The same pointer, but known only once s is: the next pass's loads wait for
// this pass's sum. Without that the out-of-order core starts the next pass's
// chain before this one ends, and a small working set would seem to beat one
// chain's latency, which the program's single pass never can.
const double *after(const double *x, double s)
{
    uintptr_t zero;
#ifdef __AVX__
    asm("vmovq %1, %0\n\tand $0, %0" : "=r"(zero) : "x"(s));
#else
    asm("movq %1, %0\n\tand $0, %0" : "=r"(zero) : "x"(s));
#endif
    return x + zero;
}

// With --progress, a line on standard error as each repetition starts, so
// that a long run shows how far it has got. The library calls a benchmark
// once for each repetition, except that the first repetition may take
// several calls with a growing number of iterations until one lasts long
// enough; every later repetition reuses that number. So a call with the
// same number as the one before it starts a new repetition.
bool progress = false;
int repetitions = 1;

void started(const benchmark::State &state, const std::string &name)
{
    if (!progress)
        return;
    struct Seen {
        benchmark::IterationCount iterations;
        int repetition;
    };
    static std::map<std::string, Seen> seen;
    auto it = seen.find(name);
    if (it == seen.end()) {
        it = seen.emplace(name, Seen{state.max_iterations, 1}).first;
    } else if (state.max_iterations == it->second.iterations) {
        ++it->second.repetition;
    } else {
        it->second.iterations = state.max_iterations;
        return;
    }
    std::fprintf(stderr, "bench_sum: repetition %d of %d: %s\n", it->second.repetition, repetitions, name.c_str());
}

// One iteration: as many passes over the first range(0) bytes of the buffer
// as make about N additions, each pass a fresh call of the sum, one after
// the other.
template <double (*sum)(size_t, const double *)> void sweep(benchmark::State &state)
{
    const size_t n = (size_t)state.range(0) / sizeof(double);
    const size_t passes = std::max<size_t>(1, N / n);
    const double *x = samples();
    started(state, std::string(sum == sum2 ? "sum2_kernel" : "four_sums") + "/bytes:" +
                       std::to_string(state.range(0)));
    for (auto _ : state)
        for (size_t k = 0; k < passes; ++k)
            x = after(x, sum(n, x));
    benchmark::DoNotOptimize(x);
    state.counters["per_element"] = per_element(passes * n);
}

// N dependent scalar double additions into one register, loop and all in
// assembly: nothing touches memory, at any optimization level, and no
// compiler can fold the chain, reorder it or split it into lanes.
double add_chain(size_t n, double acc, double t)
{
#ifdef __AVX__
#define ADD "vaddsd %[t], %[acc], %[acc]\n\t"
#else
#define ADD "addsd %[t], %[acc]\n\t"
#endif
    asm volatile("1:\n\t" ADD ADD ADD ADD ADD ADD ADD ADD ADD ADD
                 "sub $10, %[n]\n\t"
                 "jnz 1b"
                 : [acc] "+x"(acc), [n] "+r"(n)
                 : [t] "x"(t)
                 : "cc");
#undef ADD
    return acc;
}
static_assert(N % 10 == 0 && N > 0, "add_chain takes whole groups of ten");

void add_chain_floor(benchmark::State &state)
{
    double t = 2.0;
    benchmark::DoNotOptimize(t);
    started(state, "add_chain_floor");
    for (auto _ : state) {
        double s = add_chain(N, 0.0, t);
        benchmark::DoNotOptimize(s);
    }
    state.counters["per_element"] = per_element(N);
}

// Processor time of this thread, in seconds, as the library's CPU column.
double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// One round: the floor, then the kernel and the four sums from memory and in
// cache, back to back in one process, so that each ratio divides two
// figures measured under the same conditions a few milliseconds apart. A
// ratio against a floor measured at another time mixes two machines' states:
// a slow spell under the floor alone would show the kernel below it.
// Each figure is seconds per addition (per element for the sums); the
// library keeps every repetition's counters, and one repetition is a round.
enum Part { FLOOR, KERNEL_MEMORY, KERNEL_CACHE, FOUR_MEMORY, FOUR_CACHE, PARTS };
const char *const part_names[PARTS] = {"floor", "kernel_memory", "kernel_cache", "four_memory", "four_cache"};

template <double (*sum)(size_t, const double *)> double timed_passes(size_t bytes, double &seconds)
{
    // Called through a pointer the compiler cannot see through, each sum
    // stays a function of its own, whose loop is the one the symbol names.
    double (*pass)(size_t, const double *) = sum;
    asm("" : "+r"(pass));
    size_t n = bytes / sizeof(double);
    const size_t passes = std::max<size_t>(1, N / n);
    // n as the sweep has it, a count the compiler cannot see: a constant
    // here would let it reason about the buffer's bounds and warn falsely.
    asm("" : "+r"(n));
    const double *x = samples();
    // The cached working set is read once untimed, after the pass from
    // memory has pushed it out of the caches.
    if (passes > 1)
        x = after(x, pass(n, x));
    double start = thread_seconds();
    for (size_t k = 0; k < passes; ++k)
        x = after(x, pass(n, x));
    seconds += thread_seconds() - start;
    benchmark::DoNotOptimize(x);
    return (double)(passes * n);
}

void paired_round(benchmark::State &state)
{
    double seconds[PARTS] = {}, elements[PARTS] = {};
    double t = 2.0;
    benchmark::DoNotOptimize(t);
    started(state, "paired_round");
    int turn = 0;
    for (auto _ : state) {
        // The order turns from iteration to iteration, so that no part
        // always follows the same one.
        for (int k = 0; k < PARTS; ++k) {
            switch ((k + turn) % PARTS) {
            case FLOOR: {
                double start = thread_seconds();
                double s = add_chain(N, 0.0, t);
                seconds[FLOOR] += thread_seconds() - start;
                benchmark::DoNotOptimize(s);
                elements[FLOOR] += (double)N;
                break;
            }
            case KERNEL_MEMORY: elements[KERNEL_MEMORY] += timed_passes<sum2_whole>(whole, seconds[KERNEL_MEMORY]); break;
            case KERNEL_CACHE: elements[KERNEL_CACHE] += timed_passes<sum2>(in_cache, seconds[KERNEL_CACHE]); break;
            case FOUR_MEMORY: elements[FOUR_MEMORY] += timed_passes<sum2_four>(whole, seconds[FOUR_MEMORY]); break;
            case FOUR_CACHE: elements[FOUR_CACHE] += timed_passes<sum2_four>(in_cache, seconds[FOUR_CACHE]); break;
            }
        }
        ++turn;
    }
    for (int p = 0; p < PARTS; ++p)
        state.counters[part_names[p]] = seconds[p] / elements[p];
    for (int p = KERNEL_MEMORY; p < PARTS; ++p)
        state.counters[std::string(part_names[p]) + "_ratio"] =
            (seconds[p] / elements[p]) / (seconds[FLOOR] / elements[FLOOR]);
}

BENCHMARK(add_chain_floor)->Unit(benchmark::kMillisecond);
// A fixed number of iterations, so that a round is the same work whatever
// the minimum time: five parts of about 10,000,000 additions, three times.
BENCHMARK(paired_round)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(sweep, sum2)
    ->Name("sum2_kernel")
    ->ArgName("bytes")
    ->RangeMultiplier(2)
    ->Range(smallest, whole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(sweep, sum2_four)
    ->Name("four_sums")
    ->ArgName("bytes")
    ->RangeMultiplier(2)
    ->Range(smallest, whole)
    ->Unit(benchmark::kMillisecond);

// Shows the library's console table trimmed to the medians, in the order the
// benchmarks were registered (interleaved repetitions finish in a random
// order), followed by the ratios of those medians.
class MedianReporter : public benchmark::BenchmarkReporter {
  public:
    MedianReporter() : inner_(benchmark::CreateDefaultDisplayReporter()) {}
    bool ReportContext(const Context &context) override
    {
        // The machine and its caches belong with the table: beside a console
        // table on standard output, so that a redirected report keeps them.
        if (dynamic_cast<benchmark::ConsoleReporter *>(inner_.get()))
            inner_->SetErrorStream(&inner_->GetOutputStream());
        bool ok = inner_->ReportContext(context);
        inner_->GetOutputStream().flush();
        return ok;
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Without repetitions there are no medians: keep the single runs.
        bool aggregated = std::any_of(runs.begin(), runs.end(),
                                      [](const Run &r) { return r.run_type == Run::RT_Aggregate; });
        for (const Run &r : runs)
            if (!aggregated || r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median"))
                kept_.push_back(r);
    }
    void Finalize() override
    {
        std::stable_sort(kept_.begin(), kept_.end(), [](const Run &a, const Run &b) {
            return a.family_index != b.family_index ? a.family_index < b.family_index
                                                    : a.per_family_instance_index < b.per_family_instance_index;
        });
        if (!kept_.empty())
            inner_->ReportRuns(kept_);
        inner_->Finalize();
        // Beside a console table on standard output; away from JSON or CSV.
        std::ostream &out = dynamic_cast<benchmark::ConsoleReporter *>(inner_.get()) ? inner_->GetOutputStream()
                                                                                      : inner_->GetErrorStream();
        // The ratios of the paired rounds where they ran, each the median
        // of the rounds' own ratios; else the ratio of the sweep's medians.
        std::string big = "/bytes:" + std::to_string(whole), small = "/bytes:" + std::to_string(in_cache);
        const struct {
            const char *part, *row, *label;
        } ratios[] = {{"kernel_memory", "sum2_kernel", "kernel / floor from memory (80 MB)"},
                      {"kernel_cache", "sum2_kernel", "kernel / floor in cache (256 KB)"},
                      {"four_memory", "four_sums", "four sums / floor from memory (80 MB)"},
                      {"four_cache", "four_sums", "four sums / floor in cache (256 KB)"}};
        for (const auto &r : ratios) {
            double paired = value("paired_round", std::string(r.part) + "_ratio");
            bool memory = std::string(r.part).find("memory") != std::string::npos;
            double k = value(r.row + (memory ? big : small), "per_element"), f = value("add_chain_floor", "per_element");
            out << std::fixed << std::setprecision(3);
            if (paired > 0)
                out << r.label << ", paired rounds: " << paired << "\n";
            else if (k > 0 && f > 0)
                out << r.label << ": " << k / f << "\n";
        }
    }

  private:
    // A counter of a kept row (the median where there are repetitions), or 0.
    double value(const std::string &name, const std::string &counter) const
    {
        for (const Run &r : kept_)
            if ((r.run_name.str() == name || r.run_name.str().rfind(name + "/iterations:", 0) == 0) &&
                !r.error_occurred) {
                auto c = r.counters.find(counter);
                if (c != r.counters.end())
                    return c->second.value;
            }
        return 0.0;
    }
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::vector<Run> kept_;
};

} // namespace

int main(int argc, char **argv)
{
    // Defaults that a flag on the command line overrides: repetitions for
    // medians, interleaved so that all run under the same conditions, and
    // repetitions short enough that the whole sweep takes about 20 s. Only
    // the display is trimmed to the medians: a JSON file (--benchmark_out)
    // keeps every repetition, for the spread.
    std::vector<std::string> defaults{"--benchmark_repetitions=15", "--benchmark_min_time=0.05",
                                      "--benchmark_enable_random_interleaving=true",
                                      "--benchmark_display_aggregates_only=true"};
    std::vector<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--progress") {
            progress = true;
            std::copy(argv + i + 1, argv + argc + 1, argv + i); // with the closing null
            --argc;
            --i;
        }
    for (auto &d : defaults) {
        std::string flag = d.substr(0, d.find('=') + 1);
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::string(argv[i]).compare(0, flag.size(), flag) == 0;
        if (!given)
            args.push_back(&d[0]);
    }
    args.insert(args.end(), argv + 1, argv + argc);
    for (char *a : args) {
        std::string flag = "--benchmark_repetitions=";
        if (std::string(a).compare(0, flag.size(), flag) == 0)
            repetitions = std::atoi(a + flag.size());
    }
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    samples(); // filled once, before anything is timed
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
