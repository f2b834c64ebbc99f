/*
 * Turns a finished model-machine run into a Judgement: problems become kinds and reasons, and
 * measured facts become lines of text. The findings are written whether or not problems were
 * found, so a rejected build still shows what was followed. The path from a file or from bytes
 * differs only in how the image is read; both then build a Program, run it and judge the run.
 */
#include "verdict.h"

#include <cstdio>
#include <cstring>

namespace sumcheck {

namespace {

std::string hex(uint64_t v)
{
    // The longest result, 0x with 16 digits and the terminator, takes 19 bytes; zero prints as
    // plain 0.
    char b[24];
    std::snprintf(b, sizeof b, "%#llx", static_cast<unsigned long long>(v));
    return b;
}

void describe(const Run &run, std::vector<std::string> *f)
{
    // Both counts must match: a full number of additions alone does not show that the final value
    // holds the whole ordered sum. The message spells the count out, so it must change with
    // `elements`.
    if (run.final_sum == elements && run.chain_steps == elements)
        f->push_back("one chain over all 10,000,000 elements in order: S_k + 2*x[k] -> S_{k+1}, from +0.0");
    else
        f->push_back(std::to_string(run.chain_steps) + " chain additions; the sum at the end reading holds " +
                     (run.final_sum < 0 ? std::string("no partial sum") : "S_" + std::to_string(run.final_sum)));
    for (const auto &loop : run.loops)
        f->push_back("loop at " + hex(loop.head) + ": " + std::to_string(loop.iterations) + " iterations of " +
                     std::to_string(loop.length) + " instructions, " + std::to_string(loop.elements_per_iteration) +
                     " elements each");
    for (const auto &e : run.per_element)
        f->push_back("  per element: " + hex(e.addr) + " " + e.text + " (" + e.role + ", " + std::to_string(e.count) + " times)");
    f->push_back(std::to_string(run.bounded) + " instructions run outside the loops between the readings");
    if (run.milliseconds_proved)
        f->push_back(run.milliseconds_signed
                         ? "the report's milliseconds: the readings' signed difference divided by 1000 toward zero, as an int"
                         : "the report's milliseconds: the readings' unsigned difference divided by 1000, as an int");
    f->push_back(std::to_string(run.steps) + " instructions run by the model machine");
}

} // namespace

Judgement judge(const Run &run)
{
    Judgement j;
    // A problem that is not NotUnderstood leaves `not_followed` empty.
    for (const auto &p : run.problems) {
        j.kinds.insert(p.first);
        j.reasons.push_back(p);
        if (p.first == Problem::NotUnderstood)
            j.not_followed = p.second;
    }
    describe(run, &j.findings);
    return j;
}

bool instrumented(const Elf &elf)
{
    // Only a leading match counts: __asan_init matches, my__asan_init does not.
    for (const auto &s : elf.symbols)
        for (const char *prefix : {"__asan_", "__ubsan_", "__tsan_", "__msan_", "__hwasan_", "__sanitizer_cov"})
            if (s.name.compare(0, std::strlen(prefix), prefix) == 0)
                return true;
    return false;
}

static Result<Judgement> judge_elf(Result<Elf> elf)
{
    // The first step to fail ends the work and its error is passed on unchanged.
    if (!elf.ok())
        return failure<Judgement>(elf.error);
    auto program = Program::from_elf(std::move(elf.value));
    if (!program.ok())
        return failure<Judgement>(program.error);
    auto run = run_timed_region(program.value);
    if (!run.ok())
        return failure<Judgement>(run.error);
    return success(judge(run.value));
}

Result<Judgement> judge_file(const std::string &path) { return judge_elf(read_elf_file(path)); }

Result<Judgement> judge_bytes(const uint8_t *bytes, size_t size) { return judge_elf(read_elf(bytes, size)); }

} // namespace sumcheck
