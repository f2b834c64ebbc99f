// The report after the end reading: one printf, or in a fortified build
// __printf_chk, of the program's format from read-only bytes with the mean,
// the final sum divided by 10000000.0, on the path where main returns 0.
#include "machine_state.h"

#include <cstring>

namespace sumcheck {

namespace {

const char report_format[] = "Result: %f | time : %d miliseconds \n";

// The format's bytes, with its terminating zero, from read-only ones.
bool read_only_format(const Elf &elf, uint64_t addr)
{
    const uint8_t *b = elf.read_only(addr, sizeof report_format);
    return b && std::memcmp(b, report_format, sizeof report_format) == 0;
}

} // namespace

void Machine::report_unproved(const std::string &why)
{
    if (report_unproved_.empty())
        report_unproved_ = why;
}

void Machine::report_call(const std::string &name)
{
    if (++s.reports > 1) {
        report_problem("a second " + name + " after the end reading: standard output gets more than the report");
        return;
    }
    // What the machine cannot follow here is no fault it can show, and no
    // proof either: only a witnessed run can vouch for that part.
    const Int format = s.gpr[name == "printf" ? 7 : 6];
    if (!format.is_number()) {
        report_unproved("the report's format is a pointer the machine lost");
        return;
    }
    // The milliseconds, printf's int: the readings' difference divided by
    // 1000, converted to int, which needs no data bytes to follow; the
    // difference unsigned, or signed and divided toward zero. A quotient by
    // another number, or a constant, is another figure.
    const Int ms = s.gpr[name == "printf" ? 6 : 2];
    const bool quotient =
        ms.base == Int::Base::Ticks || ms.base == Int::Base::TicksLow || ms.base == Int::Base::SignedTicks;
    if (quotient && ms.v != 1000) {
        report_problem(ms.v == 1 ? "the report's milliseconds are the readings' difference, not divided by 1000"
                                 : "the report's milliseconds are the readings' difference divided by " +
                                       std::to_string(ms.v) + ", not by 1000");
        return;
    }
    if (ms.is_number()) {
        report_problem("the report's milliseconds are a constant, not the readings' difference divided by 1000");
        return;
    }
    if (ms.base == Int::Base::Counter) {
        report_problem("the report's milliseconds are computed from the processor's own counters (rdtsc), not from "
                       "the clock's readings");
        return;
    }
    if (quotient) {
        ++ms_proved_;
        ms_signed_ += ms.base == Int::Base::SignedTicks;
    } else {
        ++ms_lost_;
        report_unproved("the report's milliseconds are a value the machine does not follow to the readings' "
                        "difference divided by 1000");
    }
    if (p_.elf().sections.empty()) { // the text shows no data: the format's bytes are not known
        report_unproved("the text shows no data, so neither the report's format nor its mean can be read");
        return;
    }
    if (!read_only_format(p_.elf(), static_cast<uint64_t>(format.v))) {
        report_problem("the report's " + name + " is given another format than the program's, or one not in read-only bytes");
        return;
    }
    const Lane &mean = s.vec[0][0];
    if (mean.kind == Lane::Kind::Unknown) {
        report_unproved("the report's mean is a value the machine does not follow");
        return;
    }
    if ((mean.kind != Lane::Kind::Mean || mean.n != elements) && mean_fault_.empty())
        mean_fault_ = "the report's mean is not the final sum divided by 10000000.0 once (" +
                      std::string(mean.kind == Lane::Kind::Mean ? "another partial sum's" : "another value") + ")";
}

void Machine::refine_branch(const Insn &jcc, State *taken, State *fallthrough) const
{
    const Flags &f = s.flags;
    if ((jcc.mnemonic != ZYDIS_MNEMONIC_JZ && jcc.mnemonic != ZYDIS_MNEMONIC_JNZ) || f.tested == ZYDIS_REGISTER_NONE ||
        f.tested_next != jcc.addr || f.op != Flags::Op::Logic || ZydisRegisterGetClass(f.tested) != ZYDIS_REGCLASS_GPR64)
        return;
    State *zero = jcc.mnemonic == ZYDIS_MNEMONIC_JZ ? taken : fallthrough;
    Int &r = zero->gpr[ZydisRegisterGetId(f.tested) & 15];
    if (r.known())
        return;
    r = f.tested_width == 64 ? Int::number(0) : Int::of(Int::Base::LowZero, 0);
}

Int Machine::stream_load(Int addr, unsigned bytes) const
{
    if (bytes != 8 || !streams_known_)
        return Int::unknown();
    const Elf &elf = p_.elf();
    const char *const names[] = {"stdin", "stdout", "stderr"};
    // Through the GOT's slot of the library's variable.
    if (addr.base == Int::Base::Import) {
        auto slot = elf.imports.find(static_cast<uint64_t>(addr.v));
        for (int k = 0; k < 3 && slot != elf.imports.end(); ++k)
            if (slot->second == names[k])
                return Int::of(Int::Base::Stream, k);
        return Int::unknown();
    }
    // The program's copy of it, which the loader fills (a copy relocation),
    // where no code of the program wrote.
    if (!stream_copies_found_) {
        stream_copies_found_ = true;
        for (const auto &sym : elf.symbols)
            if (sym.dynamic && sym.shndx != 0 && sym.size == 8 && sym.value != 0 && elf.relocated.count(sym.value))
                for (int k = 0; k < 3; ++k)
                    if (sym.name == names[k])
                        stream_copies_[k] = sym.value;
    }
    const uint64_t a = static_cast<uint64_t>(addr.v);
    if (!addr.is_number() || a == 0)
        return Int::unknown();
    for (int k = 0; k < 3; ++k) {
        if (stream_copies_[k] != a)
            continue;
        for (const auto &w : written)
            if (a < w.second && w.first < a + 8)
                return Int::unknown();
        return Int::of(Int::Base::Stream, k);
    }
    return Int::unknown();
}

namespace {

// Which argument register holds the stream each of the stream's calls is
// given: fclose(f) and fprintf(f, format, ...) take it first, and so does
// __fprintf_chk(f, flag, format, ...); fputs(s, f) and fputc(c, f) (putc
// and the unlocked forms alike) second; fwrite(p, size, n, f) fourth.
unsigned stream_argument(const std::string &name)
{
    for (const char *first : {"fclose", "fprintf", "__fprintf_chk"})
        if (name == first)
            return 7;
    for (const char *second : {"fputs", "fputs_unlocked", "fputc", "putc", "fputc_unlocked", "putc_unlocked"})
        if (name == second)
            return 6;
    return 1; // fwrite, fwrite_unlocked
}

} // namespace

void Machine::stream_call(const std::string &name)
{
    const Int stream = s.gpr[stream_argument(name)];
    const bool out = stream.base == Int::Base::Stream && stream.v == 1;
    if (name == "fclose") {
        // Closing another stream leaves the report's line in its buffer.
        if (stream.base != Int::Base::Stream)
            report_unproved("fclose is given a stream the machine does not know");
        if (s.reports > 0 && stream.base != Int::Base::Stream)
            s.closed = true;
        else if (s.reports > 0 && out)
            s.closed = true;
        return;
    }
    if (out)
        report_problem("a call of " + name + " to standard output after the end reading, besides the report's printf");
    else if (stream.base != Int::Base::Stream)
        report_unproved("a call of " + name + " on a stream the machine does not know after the end reading");
}

void Machine::judge_paths(bool all)
{
    // Every path followed to its end, and none of them returns 0: the
    // program never succeeds, whatever the readings and printf's result.
    if (all && zero_returns_ == 0 && unknown_returns_ == 0)
        report_problem("main returns 0 on no path after the end reading: the program never exits with status 0");
}

void Machine::path_end()
{
    // main returns an int: the low half of %rax.
    path_end(reg(ZYDIS_REGISTER_EAX));
}

void Machine::path_end(const Int &ret)
{
    if (!ret.is_number()) {
        ++unknown_returns_;
        report_unproved("main returns (or exits with) a value the machine does not know on a path after the end "
                        "reading");
        return;
    }
    if ((ret.v & 0xffffffff) != 0)
        return;
    ++zero_returns_;
    if (s.reports == 0)
        report_problem("main returns (or exits with) 0 on a path that printed no report through printf");
    else if (!s.closed)
        report_problem("main returns (or exits with) 0 on a path that never closes standard output after the report: "
                       "a failed write of the buffered line goes unseen");
}

} // namespace sumcheck
