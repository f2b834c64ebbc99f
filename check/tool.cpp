#include "tool.h"

#include "objdump_text.h"
#include "loop.h"
#include "verdict.h"
#include "witness.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <cpuid.h>
#include <sys/stat.h>
#include <unistd.h>

// The version comes from the project, so that the tool and the program it
// judges are known to belong together.
#ifndef TEST_SUM_VERSION
#error "TEST_SUM_VERSION (the project's version) must be defined by the build"
#endif

namespace {

// objdump text of this program is about 100 KB, and 4 MB when it is linked
// statically; the check holds some 15 bytes for each byte of text it reads,
// so far larger text is refused rather than read.
const unsigned long max_text = 64ul << 20;
// A static build has 0.5 MB of code; objdump prints some 9 bytes of text for
// each, so more code than this would give text past the limit above.
const unsigned long max_code = 4ul << 20;

const char usage[] =
    "usage: test_sum_check [--objdump PATH] [--no-run] [--timeout SECONDS] [BINARY]\n"
    "       test_sum_check [--objdump PATH] --disassembly FILE|-\n"
    "       test_sum_check --loop BINARY [--function NAME]\n"
    "\n"
    "Judges whether a build of test_sum times one strictly ordered chain of\n"
    "additions between its two clock readings, and nothing else.\n"
    "\n"
    "  BINARY              the build to judge (default: ./test_sum)\n"
    "  --disassembly FILE  judge the output of `objdump -d -w` (with the bytes)\n"
    "                      brought from elsewhere; - reads standard input\n"
    "  --loop BINARY       print the timed loop's instructions, one a line, with\n"
    "                      addresses and register names normalized, so that two\n"
    "                      builds' loops compare as text\n"
    "  --function NAME     with --loop: the hot loop of that function instead\n"
    "  --objdump PATH      accepted, and not needed: a binary is judged from its bytes\n"
    "  --no-run            judge the machine code alone, without witnessing a run\n"
    "  --timeout SECONDS   the limit on the witnessed run (default: 60)\n"
    "  --help              print this usage and exit\n"
    "  --version           the version of test_sum this tool belongs to\n"
    "\n"
    "Exit status: 0 sound, 1 rejected, 2 cannot judge (with one line saying why).\n";

uint64_t le(const unsigned char *p, int n)
{
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = v << 8 | p[k];
    return v;
}

// The machine an ELF header names, as a user would know it: nobody reads
// "e_machine 183" as AArch64.
std::string machine_name(unsigned machine)
{
    static const std::map<unsigned, const char *> names{
        {2, "SPARC"},       {3, "x86 (i386)"},   {8, "MIPS"},      {20, "PowerPC"},      {21, "64-bit PowerPC"},
        {22, "IBM S/390"},  {40, "ARM"},         {43, "SPARC V9"}, {50, "IA-64"},        {62, "x86-64"},
        {183, "AArch64"},   {243, "RISC-V"},     {247, "BPF"},     {258, "LoongArch"}};
    auto n = names.find(machine);
    return n != names.end() ? n->second : "an unknown machine (e_machine " + std::to_string(machine) + ")";
}

// Why `path` cannot be opened as a regular file, or "".
std::string file_problem(const std::string &path, struct stat *st)
{
    if (stat(path.c_str(), st) != 0)
        return errno == ENOENT ? "no such file" : std::string("cannot read it: ") + strerror(errno);
    if (S_ISDIR(st->st_mode))
        return "a directory, not a file";
    if (!S_ISREG(st->st_mode))
        return "not a regular file";
    if (st->st_size == 0)
        return "an empty file";
    return "";
}

// Reads at most `limit` bytes; false (and `why`) when there are more or the
// read fails.
bool read_capped(std::FILE *f, unsigned long limit, std::string *text, std::string *why)
{
    char buf[65536];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0) {
        if (text->size() + k > limit) {
            *why = "more than " + std::to_string(limit >> 20) + " MB of text: not objdump output of this program";
            return false;
        }
        text->append(buf, k);
    }
    if (ferror(f)) {
        *why = std::string("cannot read it: ") + strerror(errno);
        return false;
    }
    return true;
}

// --- the tool ---------------------------------------------------------------

struct Run {
    std::FILE *out, *err;
    std::string name; // the judged file, as the user named it
    std::string binary; // the build to run, "" for a disassembly
    RunOptions witness;

    int cannot(const std::string &why)
    {
        fprintf(err, "test_sum_check: %s: cannot judge: %s\n", name.c_str(), why.c_str());
        return 2;
    }
};

int judge_build(Run &run, const std::string &binary);
int judge_text(Run &run, const std::string &text);
// `from_text`: what a disassembly showed, when the image was read from one.
int judge_image(Run &run, sumcheck::Elf image, const char *from_text);

} // namespace

std::string elf_problem(const std::string &path, unsigned long *entry)
{
    struct stat st;
    std::string why = file_problem(path, &st);
    if (!why.empty())
        return why;
    std::FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return std::string("cannot read it: ") + strerror(errno);
    unsigned char h[64];
    size_t got = fread(h, 1, sizeof h, f);
    auto done = [&](const std::string &w) {
        fclose(f);
        return w;
    };
    if (got < 4 || memcmp(h, "\x7f" "ELF", 4) != 0)
        return done("not an ELF file");
    if (got < 6)
        return done("a truncated ELF header");
    // e_machine lies at the same place in either class and is read in the
    // file's own byte order, so that a foreign file is named by its machine.
    unsigned machine = got >= 20 ? (unsigned)(h[5] == 2 ? h[18] << 8 | h[19] : h[18] | h[19] << 8) : 0;
    std::string of_machine = got < 20 ? "" : h[4] == 1 && machine == 62 ? " for the x32 ABI" : " for " + machine_name(machine);
    if (h[4] != 2)
        return done(h[4] == 1 ? "a 32-bit ELF file" + of_machine + ", not an x86-64 program" : "an ELF file of no known class");
    if (h[5] != 1)
        return done("a big-endian ELF file" + of_machine + ", not an x86-64 program");
    if (got < sizeof h)
        return done("a truncated ELF header (" + std::to_string(got) + " of 64 bytes)");
    unsigned type = (unsigned)le(h + 16, 2);
    uint64_t e_entry = le(h + 24, 8), phoff = le(h + 32, 8), shoff = le(h + 40, 8);
    uint64_t phentsize = le(h + 54, 2), phnum = le(h + 56, 2), shentsize = le(h + 58, 2), shnum = le(h + 60, 2);
    if (machine != 62)
        return done("an ELF file" + of_machine + ", not an x86-64 program");
    if (type == 1)
        return done("an object file, not a linked program");
    if (type == 4)
        return done("a core dump, not a program");
    if (type == 3 && e_entry == 0)
        return done("a shared library with no entry point, not a program");
    if (type != 2 && type != 3)
        return done("not an executable ELF file (e_type " + std::to_string(type) + ")");
    uint64_t size = (uint64_t)st.st_size;
    auto within = [&](uint64_t off, uint64_t len) { return off <= size && len <= size - off; };
    if (!within(phoff, phnum * phentsize))
        return done("truncated: its program headers lie past the end of the file");
    if (shnum == 0 || shentsize < 64 || !within(shoff, shnum * shentsize))
        return done("truncated: its section headers are missing or lie past the end of the file");
    uint64_t code = 0;
    std::vector<unsigned char> sh((size_t)shentsize);
    for (uint64_t k = 0; k < shnum; ++k) {
        if (fseek(f, (long)(shoff + k * shentsize), SEEK_SET) != 0 || fread(sh.data(), 1, sh.size(), f) != sh.size())
            return done("truncated: a section header cannot be read");
        uint64_t stype = le(&sh[4], 4), flags = le(&sh[8], 8), off = le(&sh[24], 8), len = le(&sh[32], 8);
        const uint64_t nobits = 8, execinstr = 4;
        if (stype != nobits && stype != 0 && !within(off, len))
            return done("truncated: section " + std::to_string(k) + " lies past the end of the file");
        if (flags & execinstr)
            code += len;
    }
    if (code > max_code)
        return done(std::to_string(code >> 20) + " MB of code: not this program, whose code is a few KB");
    *entry = e_entry;
    return done("");
}

int run_check_tool(int argc, char **argv, std::FILE *in, std::FILE *out, std::FILE *err)
{
    std::string objdump = "objdump", binary = "./test_sum", disassembly;
    bool have_binary = false, have_text = false, options = true;
    std::string loop, function;
    RunOptions witness;
    auto bad_usage = [&](const std::string &why) {
        fprintf(err, "test_sum_check: %s\n%s", why.c_str(), usage);
        return 2;
    };
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        auto value = [&](std::string *v) {
            if (k + 1 >= argc)
                return false;
            *v = argv[++k];
            return true;
        };
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            if (have_binary)
                return bad_usage("one binary at a time");
            binary = a;
            have_binary = true;
        } else if (a == "--") {
            options = false;
        } else if (a == "--help" || a == "-h") {
            fputs(usage, out);
            return 0;
        } else if (a == "--version") {
            fprintf(out, "test_sum_check %s\n", TEST_SUM_VERSION);
            return 0;
        } else if (a == "--objdump") {
            if (!value(&objdump))
                return bad_usage("--objdump needs a path");
        } else if (a.compare(0, 10, "--objdump=") == 0) {
            objdump = a.substr(10);
        } else if (a == "--no-run") {
            witness.run = false;
        } else if (a == "--timeout" || a.compare(0, 10, "--timeout=") == 0) {
            std::string v = a.size() > 9 ? a.substr(10) : "";
            if (a.size() == 9 && !value(&v))
                return bad_usage("--timeout needs a number of seconds");
            char *end = nullptr;
            long s = strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || s < 1 || s > 3600)
                return bad_usage("--timeout needs a whole number of seconds from 1 to 3600");
            witness.time_limit_s = (int)s;
        } else if (a == "--loop") {
            if (!value(&loop) || loop.empty())
                return bad_usage("--loop needs a binary");
        } else if (a == "--function") {
            if (!value(&function) || function.empty())
                return bad_usage("--function needs a function's symbol name");
        } else if (a == "--disassembly") {
            if (!value(&disassembly))
                return bad_usage("--disassembly needs a file, or - for standard input");
            have_text = true;
        } else if (a.compare(0, 14, "--disassembly=") == 0) {
            disassembly = a.substr(14);
            have_text = true;
        } else {
            return bad_usage("unknown option " + a);
        }
    }
    if (!function.empty() && loop.empty())
        return bad_usage("--function goes with --loop");
    if (!loop.empty()) {
        if (have_binary || have_text)
            return bad_usage("--loop names its binary: no other binary or --disassembly");
        return sumcheck::print_loop(out, err, loop, function);
    }
    if (have_binary && have_text)
        return bad_usage("a binary or --disassembly, not both");
    if (objdump.empty())
        return bad_usage("--objdump needs a path");

    Run run{out, err, !have_text ? binary : disassembly == "-" ? std::string("standard input") : disassembly,
            have_text ? std::string() : binary, witness};

    std::string text, why;
    unsigned long entry = 0;
    if (have_text) {
        if (disassembly == "-") {
            if (!read_capped(in, max_text, &text, &why))
                return run.cannot(why);
        } else {
            struct stat st;
            if (!(why = file_problem(disassembly, &st)).empty())
                return run.cannot(why);
            if ((unsigned long)st.st_size > max_text)
                return run.cannot("more than " + std::to_string(max_text >> 20) +
                                  " MB of text: not objdump output of this program");
            std::FILE *f = fopen(disassembly.c_str(), "r");
            if (!f)
                return run.cannot(std::string("cannot read it: ") + strerror(errno));
            bool read = read_capped(f, max_text, &text, &why);
            fclose(f);
            if (!read)
                return run.cannot(why);
        }
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return run.cannot("no text");
        size_t f = text.find("file format ");
        if (f != std::string::npos) {
            std::string format = text.substr(f + 12, text.find_first_of(" \t\r\n", f + 12) - f - 12);
            if (format != "elf64-x86-64")
                return run.cannot("disassembly of a " + format + " file, not an x86-64 program");
        }
    } else {
        if (!(why = elf_problem(binary, &entry)).empty())
            return run.cannot(why);
        // A build is judged from its own bytes.
        return judge_build(run, binary);
    }

    return judge_text(run, text);
}

namespace {

int judge_build(Run &run, const std::string &binary)
{
    auto elf = sumcheck::read_elf_file(binary);
    if (!elf.ok())
        return run.cannot(elf.error);
    // Linked in, the C library's clock() and rand() are code like the
    // program's own, and a clock() the program defined would look the same.
    bool interpreted = false;
    for (const auto &seg : elf.value.segments)
        interpreted = interpreted || seg.type == 3; // PT_INTERP
    if (!interpreted && !sumcheck::instrumented(elf.value))
        return run.cannot("a static build: its clock() is linked in, and cannot be told from one the program defines; link it dynamically to have it judged");
    return judge_image(run, std::move(elf.value), nullptr);
}

// Objdump text with the instruction bytes is read into the same image a file
// gives, and judged by the same machine. Without the bytes the text says
// only how objdump spelled each instruction, which is not what runs.
int judge_text(Run &run, const std::string &text)
{
    auto elf = sumcheck::read_objdump_text(text.data(), text.size());
    if (!elf.ok() && elf.error == sumcheck::no_raw_bytes)
        return run.cannot("the text has no instruction bytes (objdump --no-show-raw-insn); "
                          "give the output of objdump -d -w, which prints them");
    if (!elf.ok())
        return run.cannot("the disassembly cannot be read: " + elf.error);
    // A dynamic build's text shows the PLT stubs and names their slots.
    if (elf.value.imports.empty() && !sumcheck::instrumented(elf.value))
        return run.cannot("no imported function is named in the text: a static build, or text without the PLT; give objdump -d of a dynamically linked build");
    return judge_image(run, std::move(elf.value),
                       "the code's bytes and function names; imports named from objdump's comments on the GOT's slots; "
                       "no data sections, so a constant loaded from them is unknown (the fill's divisor too: the samples' values are "
                       "not proved), and no constructors to run");
}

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

int judge_image(Run &run, sumcheck::Elf image, const char *from_text)
{
    if (sumcheck::instrumented(image))
        return run.cannot("built with a sanitizer: instrumented code is not the program whose figure the check vouches for");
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
            return run.cannot("it imports no clock(), so main never reads the clock: not a build of test_sum");
    }
    auto program = sumcheck::Program::from_elf(std::move(image));
    auto ran = program.ok() ? sumcheck::run_timed_region(program.value) : sumcheck::failure<sumcheck::Run>(program.error);
    if (!ran.ok())
        return run.cannot(ran.error);
    // A program whose main never reaches a clock() reading has no timed
    // region to be wrong about: it is not a build of test_sum.
    // A fault shown before the way was lost still stands.
    bool shown = false;
    for (const auto &p : ran.value.problems)
        shown |= p.first != sumcheck::Problem::NotUnderstood && p.first != sumcheck::Problem::ClockReadings;
    if (!ran.value.started && !shown) {
        auto why = ran.value.problems.find(sumcheck::Problem::NotUnderstood);
        return run.cannot(why != ran.value.problems.end()
                              ? "main cannot be followed to a clock() reading: " + why->second
                              : "main never calls clock(): not a build of test_sum");
    }
    sumcheck::Judgement j = sumcheck::judge(ran.value);
    std::FILE *out = run.out;
    fprintf(out, "test_sum_check: %s\n", run.name.c_str());
    if (from_text)
        fprintf(out, "  read from the text: %s\n", from_text);
    for (const auto &p : j.problems)
        fprintf(out, "  problem: %s\n", p.c_str());
    for (const auto &f : j.findings)
        fprintf(out, "  %s: %s\n", j.sound() ? "proved" : "found", f.c_str());
    // What it could not follow is no fault it showed: neither sound nor
    // rejected, unless the run shows one. A fault it did show before it lost
    // the way still stands.
    std::string kinds;
    if (!j.cannot_follow())
        for (sumcheck::Problem p : j.kinds)
            kinds += (kinds.empty() ? "" : ", ") + std::string(sumcheck::problem_name(p));
    // Sound means the whole program proved, and a disassembly holds neither
    // the read-only data (the samples' divisor, the report's format and the
    // mean's divisor) nor the constructors: from text a build can be shown
    // wrong, never right.
    if (from_text && kinds.empty() && !j.cannot_follow())
        return run.cannot("the timed pass is one ordered chain, but a disassembly holds no data sections and no "
                          "constructors, so the samples and the report cannot be proved from it: judge the build itself");
    // The run's witness adds its own kinds, and writes the last line; a
    // SIGILL in the run is looked up in what the model machine ran.
    RunOptions options = run.witness;
    const sumcheck::Program &judged = program.value;
    options.lacking = [&judged](unsigned long long addr, const std::string &hex) {
        return lacking_instruction(judged, addr, hex);
    };
    return conclude(out, run.err, run.name, run.binary, options, kinds, j.cannot_follow() ? j.not_followed : "");
}

} // namespace
