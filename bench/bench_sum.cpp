// The kernel beside the floor it can reach on this machine. The strictly
// ordered sum is one dependent chain of N scalar additions, so no pass can be
// faster than N times the latency of one addition: the ratio kernel / floor
// says how close the kernel comes, whatever the clock speed.
#define TEST_SUM_NO_MAIN
#include "test_sum.cpp"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const size_t N = 10000000;

double *samples()
{
    static double *x = random_array_10million();
    return x;
}

void sum2_kernel(benchmark::State &state)
{
    const double *x = samples();
    for (auto _ : state) {
        double s = sum2(N, x);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)N);
    state.SetBytesProcessed(state.iterations() * (int64_t)(N * sizeof(double)));
}

// The same N additions over a slice small enough to stay in the L2 cache:
// how close the kernel comes to the floor when memory is out of the way.
void sum2_kernel_in_cache(benchmark::State &state)
{
    const size_t slice = 40000; // 320 KB
    const double *x = samples();
    for (auto _ : state) {
        for (size_t k = 0; k < N / slice; ++k) {
            double s = sum2(slice, x);
            benchmark::DoNotOptimize(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)N);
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
    for (auto _ : state) {
        double s = add_chain(N, 0.0, t);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)N);
}

BENCHMARK(add_chain_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(sum2_kernel)->Unit(benchmark::kMillisecond);
BENCHMARK(sum2_kernel_in_cache)->Unit(benchmark::kMillisecond);

// The library's own display reporter, followed by the ratios of the medians
// that the library computed over the repetitions.
class RatioReporter : public benchmark::BenchmarkReporter {
  public:
    RatioReporter() : inner_(benchmark::CreateDefaultDisplayReporter()) {}
    bool ReportContext(const Context &context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        inner_->ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        inner_->Finalize();
        // Beside a console table on standard output; away from JSON or CSV.
        std::ostream &out = dynamic_cast<benchmark::ConsoleReporter *>(inner_.get()) ? inner_->GetOutputStream()
                                                                                      : inner_->GetErrorStream();
        ratio(out, "sum2_kernel", "kernel / floor (median CPU time)");
        ratio(out, "sum2_kernel_in_cache", "kernel in cache / floor (median CPU time)");
    }

  private:
    void ratio(std::ostream &out, const std::string &kernel, const char *label)
    {
        auto k = median_.find(kernel), f = median_.find("add_chain_floor");
        if (k != median_.end() && f != median_.end() && f->second > 0)
            out << label << ": " << k->second / f->second << "\n";
    }
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::map<std::string, double> median_;
};

} // namespace

int main(int argc, char **argv)
{
    // Defaults that a flag on the command line overrides: repetitions for
    // medians, interleaved so that both run under the same conditions.
    std::vector<std::string> defaults{"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
                                      "--benchmark_report_aggregates_only=true"};
    std::vector<char *> args{argv[0]};
    for (auto &d : defaults) {
        std::string flag = d.substr(0, d.find('=') + 1);
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::string(argv[i]).compare(0, flag.size(), flag) == 0;
        if (!given)
            args.push_back(&d[0]);
    }
    args.insert(args.end(), argv + 1, argv + argc);
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    samples(); // filled once, before anything is timed
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
