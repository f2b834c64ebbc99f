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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const size_t N = 10000000;

// Working sets of the sweep, in bytes: 4 KB, then powers of two, then the
// program's whole buffer. "From memory" and "in cache" are two of them.
const int64_t smallest = 4 << 10;
const int64_t whole = N * sizeof(double); // 80 MB, what the program reads
const int64_t in_cache = 256 << 10;       // in L2 here (512 KB), out of L1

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

BENCHMARK(add_chain_floor)->Unit(benchmark::kMillisecond);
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
        std::string big = "/bytes:" + std::to_string(whole), small = "/bytes:" + std::to_string(in_cache);
        ratio(out, "sum2_kernel" + big, "kernel / floor from memory (80 MB)");
        ratio(out, "sum2_kernel" + small, "kernel / floor in cache (256 KB)");
        ratio(out, "four_sums" + big, "four sums / floor from memory (80 MB)");
        ratio(out, "four_sums" + small, "four sums / floor in cache (256 KB)");
    }

  private:
    double cost(const std::string &name) const
    {
        for (const Run &r : kept_)
            if (r.run_name.str() == name && !r.error_occurred) {
                auto c = r.counters.find("per_element");
                if (c != r.counters.end())
                    return c->second.value;
            }
        return 0.0;
    }
    void ratio(std::ostream &out, const std::string &name, const char *label) const
    {
        double k = cost(name), f = cost("add_chain_floor");
        if (k > 0 && f > 0)
            out << label << ": " << std::fixed << std::setprecision(3) << k / f << "\n";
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
    std::vector<std::string> defaults{"--benchmark_repetitions=9", "--benchmark_min_time=0.05",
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
