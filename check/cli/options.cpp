/*
 * Turns the argument vector into an Options value, or into a sentence saying why it cannot be one.
 * One loop takes the arguments from left to right and stores what each says, refusing a bad value
 * on the spot. Combinations are compared only after the last argument, so two options that clash
 * are caught in either order. --help and --version cut the reading short, though an error met
 * before them wins.
 */
#include "options.h"

#include <cstdlib>

const char usage[] =
    "usage: test_sum_check [--objdump PATH] [--no-run] [--timeout SECONDS] [--json] [BINARY]\n"
    "       test_sum_check [--objdump PATH] [--json] --disassembly FILE|-\n"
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
    "  --json              print the verdict as one JSON object on standard output\n"
    "                      (schema test_sum_check/1), in place of its lines\n"
    "  --help              print this usage and exit\n"
    "  --version           the version of test_sum this tool belongs to\n"
    "\n"
    "Exit status: 0 sound, 1 rejected, 2 cannot judge (with one line saying why).\n";

namespace {

using sumcheck::failure;
using sumcheck::Result;

// What the options say together, once each has been read.
Result<Options> consistent(Options o, bool have_binary)
{
    // An empty string means the option was not given. The parsing loop refuses empty values for
    // both, so the two cases cannot be confused.
    if (!o.function.empty() && o.loop.empty())
        return failure<Options>("--function goes with --loop");
    // This branch returns before the checks below, so --no-run, --timeout and --objdump are
    // accepted beside --loop without effect: run_check_tool passes on only the binary and the
    // function.
    if (!o.loop.empty()) {
        if (have_binary || o.have_text)
            return failure<Options>("--loop names its binary: no other binary or --disassembly");
        if (o.json)
            return failure<Options>("--loop prints lines, not a verdict: no --json");
        o.action = Options::Action::Loop;
        return sumcheck::success(o);
    }
    if (have_binary && o.have_text)
        return failure<Options>("a binary or --disassembly, not both");
    // The default is not empty, so this catches an empty path, given as `--objdump=` or as an
    // empty argument.
    if (o.objdump.empty())
        return failure<Options>("--objdump needs a path");
    return sumcheck::success(o);
}

Result<Options> timeout_of(Options o, const std::string &v)
{
    char *end = nullptr;
    long s = strtol(v.c_str(), &end, 10);
    // strtol leaves `end` at the terminator for an empty string too, hence the separate test.
    // "90s" stops at the s and is refused; a number too large for long is clamped by strtol and
    // then fails the range, which also keeps the cast to int exact.
    if (v.empty() || *end || s < 1 || s > 3600)
        return failure<Options>("--timeout needs a whole number of seconds from 1 to 3600");
    o.witness.time_limit_s = (int)s;
    return sumcheck::success(o);
}

} // namespace

Result<Options> parse_options(int argc, char **argv)
{
    Options o;
    // o.binary starts with a default path, so only have_binary can tell whether the user named
    // one. `options` turns false after `--`.
    bool have_binary = false, options = true;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        // Takes the next argument as the option's value and moves k past it, so the loop does not
        // read it again. The value is not inspected: in `--loop --json`, "--json" is the binary.
        auto value = [&](std::string *v) {
            if (k + 1 >= argc)
                return false;
            *v = argv[++k];
            return true;
        };
        // A lone "-" and an empty argument count as binary names, and after `--` everything does:
        // `-- -x` names the binary "-x".
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            if (have_binary)
                return failure<Options>("one binary at a time");
            o.binary = a;
            have_binary = true;
        } else if (a == "--") {
            options = false;
        } else if (a == "--help" || a == "-h" || a == "--version") {
            // Answered as soon as it is read, whatever follows.
            o.action = a == "--version" ? Options::Action::Version : Options::Action::Help;
            return sumcheck::success(o);
        } else if (a == "--objdump") {
            if (!value(&o.objdump))
                return failure<Options>("--objdump needs a path");
        } else if (a.compare(0, 10, "--objdump=") == 0) {
            o.objdump = a.substr(10);
        } else if (a == "--no-run") {
            o.witness.run = false;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--timeout" || a.compare(0, 10, "--timeout=") == 0) {
            // "--timeout" has 9 characters and "--timeout=" has 10, so "--timeout=5" gives "5"
            // here, while the bare form takes the next argument below. "--timeout=" gives "",
            // which timeout_of refuses.
            std::string v = a.size() > 9 ? a.substr(10) : "";
            if (a.size() == 9 && !value(&v))
                return failure<Options>("--timeout needs a number of seconds");
            auto timed = timeout_of(o, v);
            if (!timed.ok())
                return timed;
            o = timed.value;
        } else if (a == "--loop") {
            if (!value(&o.loop) || o.loop.empty())
                return failure<Options>("--loop needs a binary");
        } else if (a == "--function") {
            if (!value(&o.function) || o.function.empty())
                return failure<Options>("--function needs a function's symbol name");
        } else if (a == "--disassembly") {
            if (!value(&o.disassembly))
                return failure<Options>("--disassembly needs a file, or - for standard input");
            o.have_text = true;
        } else if (a.compare(0, 14, "--disassembly=") == 0) {
            o.disassembly = a.substr(14);
            o.have_text = true;
        } else {
            // --loop and --function have no `=` form, so "--loop=x" ends here.
            return failure<Options>("unknown option " + a);
        }
    }
    return consistent(o, have_binary);
}
