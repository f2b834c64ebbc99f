// How long the check takes to judge a build, and the memory it holds: the
// program's default build, and the same program with 60 MB of code beside
// it. Each row is one whole judgement: read the file, decode what runs, run
// the process on the model machine from the ELF entry to exit, and give the
// verdict (without the witnessed run).
#include "judge_bench_paths.h"
#include "verdict/verdict.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

void judge(benchmark::State &state, const char *path)
{
    bool sound = false;
    for (auto _ : state) {
        auto j = sumcheck::judge_file(path);
        if (!j.ok()) {
            state.SkipWithError(j.error.c_str());
            return;
        }
        sound = j.value.sound();
        benchmark::DoNotOptimize(sound);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["sound"] = sound;
    state.counters["max_rss_MB"] = usage.ru_maxrss / 1024.0;
}

void judge_default_build(benchmark::State &state) { judge(state, TEST_SUM_EXE); }
void judge_60_MB_build(benchmark::State &state) { judge(state, TEST_SUM_60MB); }

BENCHMARK(judge_default_build)->Unit(benchmark::kMillisecond);
BENCHMARK(judge_60_MB_build)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
