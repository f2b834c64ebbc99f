// The verdict as text: the lines a reader checks, and one last line that
// scripts read.
#include "verdict.h"

namespace sumcheck {

namespace {

void machine_lines(const Verdict &v, std::string *s)
{
    const Judgement &j = v.machine;
    if (!v.from_text.empty())
        *s += "  read from the text: " + v.from_text + "\n";
    for (const auto &p : j.reasons)
        *s += std::string("  problem: ") + problem_name(p.first) + ": " + p.second + "\n";
    for (const auto &f : j.findings)
        *s += std::string("  ") + (j.sound() ? "proved" : "found") + ": " + f + "\n";
}

void run_lines(const WitnessedRun &w, std::string *s)
{
    auto quoted = [&] {
        for (const auto &l : w.quoted)
            *s += l + "\n";
    };
    if (!w.unwitnessed.empty()) {
        *s += "  run: not witnessed: " + w.unwitnessed + "\n";
    } else if (!w.why_not.empty()) {
        quoted();
        *s += "  run: cannot witness: " + w.why_not + "\n";
    } else {
        // The program's own lines, where the run shows a fault: what it
        // printed is part of the evidence.
        if (!w.findings.problems.empty())
            quoted();
        for (const auto &l : w.findings.lines)
            *s += l + "\n";
        for (const auto &p : w.findings.problems)
            *s += std::string("  problem ") + problem_name(p.first) + ": " + p.second + "\n";
    }
}

} // namespace

std::string Judgement::report() const
{
    Verdict v;
    v.machine = *this;
    std::string s;
    machine_lines(v, &s);
    return s;
}

Verdict cannot_judge(const std::string &name, const std::string &why)
{
    Verdict v;
    v.name = name;
    v.status = Verdict::CannotJudge;
    v.why = why;
    return v;
}

void settle(Verdict *v)
{
    // What it could not follow is no fault it showed: neither sound nor
    // rejected, unless the run shows one. A fault it did show before it lost
    // the way still stands.
    v->kinds.clear();
    auto add = [&](Problem p) {
        for (Problem have : v->kinds)
            if (have == p)
                return;
        v->kinds.push_back(p);
    };
    if (!v->machine.cannot_follow())
        for (Problem p : v->machine.kinds)
            add(p);
    if (v->run_reached && v->run.witnessed())
        for (const auto &p : v->run.findings.problems)
            add(p.first);
    v->why.clear();
    if (!v->kinds.empty()) {
        v->status = Verdict::Rejected;
        return;
    }
    const std::string &why_not = v->run_reached ? v->run.why_not : std::string();
    v->why = v->machine.cannot_follow() && why_not.empty() ? "the machine code cannot be followed: " + v->machine.not_followed
                                                           : why_not;
    // What the machine code leaves unproved only a witnessed run can show.
    const std::string &unwitnessed = v->run_reached ? v->run.unwitnessed : std::string("no run was made");
    if (v->why.empty() && !v->machine.report_unproved.empty() && (!v->run_reached || !v->run.unwitnessed.empty()))
        v->why = "the machine code does not prove the report (" + v->machine.report_unproved +
                 "), and the run was not witnessed: " + unwitnessed;
    v->status = v->why.empty() ? Verdict::Sound : Verdict::CannotJudge;
}

std::string last_line(const Verdict &v)
{
    std::string l = "test_sum_check: " + v.name + ": ";
    if (v.status == Verdict::Rejected) {
        l += "rejected: ";
        for (size_t k = 0; k < v.kinds.size(); ++k)
            l += (k ? ", " : "") + std::string(problem_name(v.kinds[k]));
    } else if (v.status == Verdict::CannotJudge) {
        l += "cannot judge: " + v.why;
    } else if (!v.run.unwitnessed.empty()) {
        l += "sound, from the machine code; the run was not witnessed: " + v.run.unwitnessed;
    } else {
        l += "sound, witnessed: " + v.run.findings.witnessed;
    }
    return l;
}

void print_text(const Verdict &v, std::FILE *out, std::FILE *err)
{
    std::string s;
    if (v.judged) {
        s += "test_sum_check: " + v.name + "\n";
        machine_lines(v, &s);
    }
    if (v.run_reached)
        run_lines(v.run, &s);
    fputs(s.c_str(), out);
    fprintf(v.status == Verdict::CannotJudge ? err : out, "%s\n", last_line(v).c_str());
}

} // namespace sumcheck
