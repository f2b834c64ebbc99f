#include "judge.h"

#include "elf/objdump_text.h"

#include <cpuid.h>

namespace {

using sumcheck::Verdict;

// Whether this processor has an extension, by cpuid (and, for the vector
// registers, by what the system saves of them): 1 yes, 0 no, -1 not looked up.
int processor_has(ZydisISAExt ext, const char **name)
{
    unsigned a1 = 0, b1 = 0, c1 = 0, d1 = 0, a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    __get_cpuid_count(1, 0, &a1, &b1, &c1, &d1);
    __get_cpuid_count(7, 0, &a7, &b7, &c7, &d7);
    unsigned long long xcr0 = 0;
    if (c1 & (1u << 27)) { // OSXSAVE
        unsigned lo, hi;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = (unsigned long long)hi << 32 | lo;
    }
    bool ymm = (xcr0 & 6) == 6 && (c1 & (1u << 28)), zmm = ymm && (xcr0 & 0xe0) == 0xe0;
    switch (ext) {
    case ZYDIS_ISA_EXT_AVX: *name = "AVX"; return ymm;
    case ZYDIS_ISA_EXT_AVX2:
    case ZYDIS_ISA_EXT_AVX2GATHER: *name = "AVX2"; return ymm && (b7 & (1u << 5));
    case ZYDIS_ISA_EXT_FMA: *name = "FMA"; return ymm && (c1 & (1u << 12));
    case ZYDIS_ISA_EXT_F16C: *name = "F16C"; return ymm && (c1 & (1u << 29));
    case ZYDIS_ISA_EXT_BMI1: *name = "BMI1"; return (b7 & (1u << 3)) != 0;
    case ZYDIS_ISA_EXT_BMI2: *name = "BMI2"; return (b7 & (1u << 8)) != 0;
    case ZYDIS_ISA_EXT_AVX512EVEX:
    case ZYDIS_ISA_EXT_AVX512VEX:
        // Which of AVX-512's parts it needs is not looked up: only a
        // processor without its foundation surely lacks it.
        *name = "AVX-512";
        return zmm && (b7 & (1u << 16)) ? -1 : 0;
    case ZYDIS_ISA_EXT_AMX_TILE: *name = "AMX-TILE"; return (d7 & (1u << 24)) != 0;
    case ZYDIS_ISA_EXT_AMX_BF16: *name = "AMX-BF16"; return (d7 & (1u << 22)) != 0;
    case ZYDIS_ISA_EXT_AMX_INT8: *name = "AMX-INT8"; return (d7 & (1u << 25)) != 0;
    default: *name = ZydisISAExtGetString(ext); return -1;
    }
}

// For a run that stopped on SIGILL at `addr`: "" when the model machine's
// path reached the instruction there, the run raised the signal on the
// file's own bytes of it, and it needs an extension this processor lacks;
// else why the signal is no proof of that.
std::string lacking_instruction(const sumcheck::Program &program, unsigned long long addr, const std::string &hex)
{
    if (!program.decoded(addr))
        return "the model machine never reaches it on the program's path (a constructor's, or code main does not run)";
    size_t available = 0;
    const uint8_t *bytes = program.elf().code(addr, &available);
    ZydisDecoder decoder;
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    ZydisDecodedInstruction insn;
    if (!bytes || !ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes, available, &insn)))
        return "the file holds no instruction there";
    std::string file;
    for (unsigned k = 0; k < insn.length; ++k) {
        char b[3];
        snprintf(b, sizeof b, "%02x", bytes[k]);
        file += b;
    }
    if (hex.compare(0, file.size(), file) != 0)
        return "the run raised it on bytes (" + hex.substr(0, file.size()) + ") other than the file's (" + file + ")";
    const char *name = "";
    int has = processor_has(insn.meta.isa_ext, &name);
    if (has < 0)
        return std::string("it needs ") + name + ", which the check does not look up on this processor";
    if (has > 0)
        return std::string("it needs ") + name + ", which this processor has";
    return "";
}

// What a disassembly showed, when the image was read from one.
const char text_shows[] =
    "the code's bytes and function names; imports named from objdump's comments on the GOT's slots; "
    "no data sections, so a constant loaded from them is unknown (the fill's divisor too: the samples' values are "
    "not proved), no constructors to run, no functions to run at exit (.fini_array is data), not g++'s copy of "
    "stdout that the close is handed, and no entry point but _start unless the text holds objdump -f's start address";

// The machine code's half: `v` gets the model machine's judgement, or why
// there is none; false when the verdict is already given.
bool judge_machine_code(Verdict *v, const sumcheck::Program *program, bool from_text)
{
    auto ran = sumcheck::run_timed_region(*program);
    if (!ran.ok()) {
        *v = sumcheck::cannot_judge(v->name, ran.error);
        return false;
    }
    // A program whose main never reaches a clock() reading has no timed
    // region to be wrong about: it is not a build of test_sum.
    // A fault shown before the way was lost still stands.
    bool shown = false;
    for (const auto &p : ran.value.problems)
        shown |= p.first != sumcheck::Problem::NotUnderstood && p.first != sumcheck::Problem::ClockReadings;
    if (!ran.value.started && !shown) {
        auto why = ran.value.problems.find(sumcheck::Problem::NotUnderstood);
        *v = sumcheck::cannot_judge(v->name, why != ran.value.problems.end()
                                                 ? "main cannot be followed to a clock() reading: " + why->second
                                                 : "main never calls clock(): not a build of test_sum");
        return false;
    }
    v->judged = true;
    v->from_text = from_text ? text_shows : "";
    v->machine = sumcheck::judge(ran.value);
    v->machine.report_unproved = ran.value.report_unproved;
    return true;
}

Verdict judge_image(const std::string &name, const std::string &binary, sumcheck::Elf image, bool from_text,
                    const RunOptions &options)
{
    if (sumcheck::instrumented(image))
        return sumcheck::cannot_judge(name, "built with a sanitizer: instrumented code is not the program whose figure the check vouches for");
    // A program that neither imports the C library's clock() nor defines one
    // of its own has no reading for the model to reach: it is some other
    // program, and saying where the model lost its way in that program's
    // main would help nobody. (A clock() of its own is a build to reject, and
    // the model does.) Only a file's own tables show every import; a
    // disassembly may leave some out.
    if (!from_text && !image.defined("clock")) {
        bool clock = false;
        for (const auto &slot : image.imports)
            clock = clock || slot.second == "clock";
        if (!clock)
            return sumcheck::cannot_judge(name, "it imports no clock(), so main never reads the clock: not a build of test_sum");
    }
    auto program = sumcheck::Program::from_elf(std::move(image));
    if (!program.ok())
        return sumcheck::cannot_judge(name, program.error);
    Verdict v;
    v.name = name;
    if (!judge_machine_code(&v, &program.value, from_text))
        return v;
    const sumcheck::Judgement &j = v.machine;
    // Sound means the whole program proved, and a disassembly holds neither
    // the read-only data (the samples' divisor, the report's format and the
    // mean's divisor) nor the constructors: from text a build can be shown
    // wrong, never right.
    if (from_text && j.sound()) {
        v.status = Verdict::CannotJudge;
        v.why = "the timed pass is one ordered chain, but a disassembly holds no data sections and no "
                "constructors, so the samples and the report cannot be proved from it: judge the build itself";
        return v;
    }
    // The run's witness adds its own kinds; a SIGILL in the run is looked
    // up in what the model machine ran.
    RunOptions witness = options;
    const sumcheck::Program &judged = program.value;
    witness.lacking = [&judged](unsigned long long addr, const std::string &hex) {
        return lacking_instruction(judged, addr, hex);
    };
    v.run_reached = true;
    v.run = witness_run(from_text ? std::string() : binary, witness);
    sumcheck::settle(&v);
    return v;
}

} // namespace

Verdict judge_build(const std::string &name, const std::string &binary, const RunOptions &options)
{
    auto elf = sumcheck::read_elf_file(binary);
    if (!elf.ok())
        return sumcheck::cannot_judge(name, elf.error);
    // Linked in, the C library's clock() and rand() are code like the
    // program's own, and a clock() the program defined would look the same.
    bool interpreted = false;
    for (const auto &seg : elf.value.segments)
        interpreted = interpreted || seg.type == 3; // PT_INTERP
    if (!interpreted && !sumcheck::instrumented(elf.value))
        return sumcheck::cannot_judge(name, "a static build: its clock() is linked in, and cannot be told from one the program defines; link it dynamically to have it judged");
    return judge_image(name, binary, std::move(elf.value), false, options);
}

// Objdump text with the instruction bytes is read into the same image a file
// gives, and judged by the same machine. Without the bytes the text says
// only how objdump spelled each instruction, which is not what runs.
Verdict judge_text(const std::string &name, const std::string &text, const RunOptions &options)
{
    auto elf = sumcheck::read_objdump_text(text.data(), text.size());
    if (!elf.ok() && elf.error == sumcheck::no_raw_bytes)
        return sumcheck::cannot_judge(name, "the text has no instruction bytes (objdump --no-show-raw-insn); "
                                            "give the output of objdump -d -w, which prints them");
    if (!elf.ok())
        return sumcheck::cannot_judge(name, "the disassembly cannot be read: " + elf.error);
    // A dynamic build's text shows the PLT stubs and names their slots.
    if (elf.value.imports.empty() && !sumcheck::instrumented(elf.value))
        return sumcheck::cannot_judge(name, "no imported function is named in the text: a static build, or text without the PLT; give objdump -d of a dynamically linked build");
    return judge_image(name, "", std::move(elf.value), true, options);
}
