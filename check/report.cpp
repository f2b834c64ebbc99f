// The report after the end reading: one printf, or in a fortified build
// __printf_chk, of the program's format from read-only bytes with the mean,
// the final sum divided by 10000000.0, on the path where main returns 0.
#include "machine_state.h"

#include <elf.h>

#include <cstring>

namespace sumcheck {

namespace {

const char report_format[] = "Result: %f | time : %d miliseconds \n";

// The format's bytes, if they lie in one read-only segment that no other
// segment maps over.
bool read_only_format(const Elf &elf, uint64_t addr)
{
    const size_t n = sizeof report_format; // with its terminating zero
    int holders = 0;
    bool inside = false;
    for (const auto &seg : elf.segments) {
        if (seg.type != PT_LOAD)
            continue;
        const bool reaches = addr >= seg.vaddr ? addr - seg.vaddr < seg.memsz : seg.vaddr - addr < n;
        if (!reaches)
            continue;
        if (seg.flags & PF_W)
            return false;
        ++holders;
        inside = addr >= seg.vaddr && addr - seg.vaddr <= seg.filesz && n <= seg.filesz - (addr - seg.vaddr);
    }
    const uint8_t *b = holders == 1 && inside ? elf.data(addr, n) : nullptr;
    return b && std::memcmp(b, report_format, n) == 0;
}

} // namespace

void Machine::report_call(const std::string &name)
{
    if (++s.reports > 1) {
        report_problem("a second " + name + " after the end reading: standard output gets more than the report");
        return;
    }
    const Int format = s.gpr[name == "printf" ? 7 : 6];
    if (!format.is_number()) // a format the machine lost: not a fault it can show
        return;
    // The milliseconds, printf's int: the readings' difference divided by
    // 1000, converted to int, which needs no data bytes to follow. A
    // quotient by another number, or a constant, is another figure; a
    // value the machine lost is left to the witnessed run.
    const Int ms = s.gpr[name == "printf" ? 6 : 2];
    if ((ms.base == Int::Base::Ticks || ms.base == Int::Base::TicksLow) && ms.v != 1000) {
        report_problem(ms.v == 1 ? "the report's milliseconds are the readings' difference, not divided by 1000"
                                 : "the report's milliseconds are the readings' difference divided by " +
                                       std::to_string(ms.v) + ", not by 1000");
        return;
    }
    if (ms.is_number()) {
        report_problem("the report's milliseconds are a constant, not the readings' difference divided by 1000");
        return;
    }
    if (ms.base == Int::Base::Ticks || ms.base == Int::Base::TicksLow)
        ++ms_proved_;
    else
        ++ms_lost_;
    if (p_.elf().sections.empty()) // the text shows no data: the format's bytes are not known
        return;
    if (!read_only_format(p_.elf(), static_cast<uint64_t>(format.v))) {
        report_problem("the report's " + name + " is given another format than the program's, or one not in read-only bytes");
        return;
    }
    const Lane &mean = s.vec[0][0];
    if (mean.kind == Lane::Kind::Unknown)
        return;
    if ((mean.kind != Lane::Kind::Mean || mean.n != elements) && mean_fault_.empty())
        mean_fault_ = "the report's mean is not the final sum divided by 10000000.0 once (" +
                      std::string(mean.kind == Lane::Kind::Mean ? "another partial sum's" : "another value") + ")";
}

void Machine::path_end()
{
    const Int ret = s.gpr[0];
    if (ret.is_number() && (ret.v & 0xffffffff) == 0 && s.reports == 0)
        report_problem("main returns 0 on a path that printed no report through printf");
    else if (ret.is_number() && (ret.v & 0xffffffff) == 0 && !s.closed)
        report_problem("main returns 0 on a path that never closes standard output after the report: a failed write "
                       "of the buffered line goes unseen");
}

} // namespace sumcheck
