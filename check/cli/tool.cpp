#include "tool.h"

#include "elf/elf_file.h"
#include "verdict/judge.h"
#include "model/loop.h"
#include "options.h"
#include "verdict/verdict.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// Where the disassembly's file is looked at, as a build's is.
using sumcheck::file_problem;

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

} // namespace

std::string elf_problem(const std::string &path, unsigned long *entry)
{
    uint64_t at = 0;
    std::string why = sumcheck::triage_elf(path, &at);
    if (why.empty())
        *entry = at;
    return why;
}

namespace {

// The text --disassembly names, read whole; "" and `why` when it cannot be.
std::string read_text(const Options &o, std::FILE *in, std::string *why)
{
    std::string text;
    if (o.disassembly == "-") {
        if (!read_capped(in, max_text, &text, why))
            return "";
    } else {
        struct stat st;
        if (!(*why = file_problem(o.disassembly, &st)).empty())
            return "";
        if ((unsigned long)st.st_size > max_text) {
            *why = "more than " + std::to_string(max_text >> 20) + " MB of text: not objdump output of this program";
            return "";
        }
        std::FILE *f = fopen(o.disassembly.c_str(), "r");
        if (!f) {
            *why = std::string("cannot read it: ") + strerror(errno);
            return "";
        }
        bool read = read_capped(f, max_text, &text, why);
        fclose(f);
        if (!read)
            return "";
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        *why = "no text";
        return "";
    }
    size_t f = text.find("file format ");
    if (f != std::string::npos) {
        std::string format = text.substr(f + 12, text.find_first_of(" \t\r\n", f + 12) - f - 12);
        if (format != "elf64-x86-64") {
            *why = "disassembly of a " + format + " file, not an x86-64 program";
            return "";
        }
    }
    return text;
}

// The input's triage, then the judge.
sumcheck::Verdict judge_input(const Options &o, std::FILE *in)
{
    std::string why;
    if (o.have_text) {
        std::string text = read_text(o, in, &why);
        if (!why.empty())
            return sumcheck::cannot_judge(o.name(), why);
        return judge_text(o.name(), text, o.witness);
    }
    unsigned long entry = 0;
    if (!(why = elf_problem(o.binary, &entry)).empty())
        return sumcheck::cannot_judge(o.name(), why);
    // A build is judged from its own bytes.
    return judge_build(o.name(), o.binary, o.witness);
}

} // namespace

int run_check_tool(int argc, char **argv, std::FILE *in, std::FILE *out, std::FILE *err)
{
    auto parsed = parse_options(argc, argv);
    if (!parsed.ok()) {
        fprintf(err, "test_sum_check: %s\n%s", parsed.error.c_str(), usage);
        return 2;
    }
    const Options &o = parsed.value;
    switch (o.action) {
    case Options::Action::Help:
        fputs(usage, out);
        return 0;
    case Options::Action::Version:
        fprintf(out, "test_sum_check %s\n", TEST_SUM_VERSION);
        return 0;
    case Options::Action::Loop:
        return sumcheck::print_loop(out, err, o.loop, o.function);
    case Options::Action::Judge:
        break;
    }
    sumcheck::Verdict v = judge_input(o, in);
    if (o.json)
        sumcheck::print_json(v, out);
    else
        sumcheck::print_text(v, out, err);
    return v.status;
}
