// The verdict as one JSON object, for scripts that read fields rather than
// lines. Its fields, and the rule for its version, are in check/README.md.
#include "verdict.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

namespace sumcheck {

namespace {

// Turns a finished Verdict into JSON by joining strings. Each helper returns one complete JSON
// value, and Object puts such values under their keys in the order of the calls. verdict_json
// gathers the machine code's part and the run's part into the outer object, and print_json writes
// it. Text is escaped in json_string alone, and doubles go through json_number. The Verdict is
// only read, so its status, kinds and why must be settled beforehand.
const char schema[] = "test_sum_check/1";
// Of what the program wrote, the object carries the start: enough for its
// line or its error, not the megabyte a runaway build may write.
const size_t kept_text = 4096;

// The length of the UTF-8 sequence at s[k], or 0 when the bytes there are
// not one (a stray continuation byte, an overlong form, a surrogate, past
// U+10FFFF, or cut short).
size_t utf8_length(const std::string &s, size_t k)
{
    auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    unsigned b = byte(k);
    size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
    // An index at or past the end reads as byte 0, which looks like a one-byte sequence; this
    // length test is what turns it into 0.
    if (n == 0 || k + n > s.size())
        return 0;
    // The mask drops the length marker: 0x1f, 0x0f and 0x07 for n = 2, 3 and 4. One byte is kept
    // whole, since 0x7f >> 1 would lose bit 6 and turn 'A' (0x41) into 1.
    uint32_t c = n == 1 ? b : b & (0x7f >> n);
    for (size_t i = 1; i < n; ++i) {
        unsigned t = byte(k + i);
        if ((t & 0xc0) != 0x80)
            return 0;
        c = c << 6 | (t & 0x3f);
    }
    // Indexed by n: the smallest code point that needs n bytes. The bytes c0 80 decode to 0, below
    // 0x80, and so are refused as overlong.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    return n;
}

// An object under construction: s stays open until done() returns a copy with the brace closed.
// Each adder returns *this, so calls chain. Keys are not checked for duplicates, and raw() takes a
// value that is already JSON; plain text must go through text() or reason().
struct Object {
    std::string s = "{";

    Object &raw(const char *key, const std::string &value)
    {
        // Only the opening brace is there before the first field, so a size above 1 means a comma
        // is due.
        s += (s.size() > 1 ? ", " : "") + json_string(key) + ": " + value;
        return *this;
    }
    Object &text(const char *key, const std::string &v) { return raw(key, json_string(v)); }
    // "" is null: a reason that is not there.
    Object &reason(const char *key, const std::string &v) { return raw(key, v.empty() ? "null" : json_string(v)); }
    Object &number(const char *key, double v) { return raw(key, json_number(v)); }
    // -1, the figures' "not measured", is null.
    Object &measured(const char *key, double v) { return raw(key, v < 0 ? "null" : json_number(v)); }
    Object &integer(const char *key, long long v) { return raw(key, std::to_string(v)); }
    Object &count(const char *key, unsigned long long v) { return raw(key, std::to_string(v)); }
    Object &boolean(const char *key, bool v) { return raw(key, v ? "true" : "false"); }
    std::string done() const { return s + "}"; }
};

std::string array(const std::vector<std::string> &items)
{
    std::string s = "[";
    for (size_t k = 0; k < items.size(); ++k)
        s += (k ? ", " : "") + items[k];
    return s + "]";
}

std::string strings(const std::vector<std::string> &v)
{
    std::vector<std::string> items;
    for (const auto &s : v)
        items.push_back(json_string(s));
    return array(items);
}

std::string hex_bits(uint64_t bits)
{
    char b[24];
    // Sixteen digits, zero-padded. The result is later written as a string, because a reader that
    // holds JSON numbers as doubles would round integers above 2^53.
    snprintf(b, sizeof b, "0x%016" PRIx64, bits);
    return b;
}

std::string bits_of(double d)
{
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return hex_bits(bits);
}

std::string problems(const std::vector<std::pair<Problem, std::string>> &found)
{
    std::vector<std::string> items;
    for (const auto &p : found)
        items.push_back(Object().text("kind", problem_name(p.first)).text("reason", p.second).done());
    return array(items);
}

std::string machine_code(const Verdict &v)
{
    if (!v.judged)
        return "null";
    const Judgement &j = v.machine;
    return Object()
        .reason("from_text", v.from_text)
        .boolean("sound", j.sound())
        .raw("problems", problems(j.reasons))
        .raw("facts", strings(j.findings))
        .reason("not_followed", j.cannot_follow() ? j.not_followed : "")
        .reason("report_unproved", j.report_unproved)
        .done();
}

std::string stream(const std::string &kept, unsigned long long bytes)
{
    return Object().count("bytes", bytes).text("text", kept.substr(0, kept_text)).done();
}

std::string reading(const Reading &r)
{
    return Object()
        .integer("clock", r.value)
        .integer("cpu_ns", r.cpu_ns)
        .raw("thread_ns", r.thread_ns < 0 ? "null" : std::to_string(r.thread_ns))
        .count("rand", r.rand)
        .count("srand", r.srand)
        .count("random", r.others)
        .count("rand_r", r.rand_r)
        .integer("threads", r.threads)
        .raw("interval_timers", "[" + std::to_string(r.timers[0]) + ", " + std::to_string(r.timers[1]) + ", " +
                                    std::to_string(r.timers[2]) + "]")
        .raw("children", r.children < 0 ? "null" : std::to_string(r.children))
        .raw("posix_timers", r.posix_timers < 0 ? "null" : std::to_string(r.posix_timers))
        .raw("caught", r.caught_known ? json_string(hex_bits(r.caught)) : "null")
        .integer("perf", r.perf)
        .integer("timerfd", r.timerfd)
        .done();
}

std::string witnessed_run(const WitnessedRun &w)
{
    Object o;
    // unwitnessed takes precedence over why_not, here and in the reason below, so state and reason
    // always agree.
    o.text("state", !w.unwitnessed.empty() ? "not witnessed" : !w.why_not.empty() ? "cannot witness" : "witnessed")
        .reason("reason", !w.unwitnessed.empty() ? w.unwitnessed : w.why_not)
        .raw("stdout", w.ran ? stream(w.out, w.out_bytes) : "null")
        .raw("stderr", w.ran ? stream(w.err, w.err_bytes) : "null");
    // The same keys as the full object below, with null or empty arrays, so that a script finds
    // every field whatever the state.
    if (!w.witnessed())
        return o.raw("expected", "null").raw("readings", "[]").raw("report", "null").raw("floor", "null")
            .raw("problems", "[]").raw("notes", "[]").done();
    const Record &r = w.record;
    std::vector<std::string> readings, notes;
    for (const auto &c : r.readings)
        readings.push_back(reading(c));
    double mean;
    memcpy(&mean, &r.mean_bits, sizeof mean);
    const RunFindings &f = w.findings;
    // Leading blanks are the indentation of the text form, which prints these lines as they stand.
    for (const auto &l : f.lines)
        notes.push_back(l.substr(l.find_first_not_of(' ')));
    return o.raw("expected", Object().number("mean", w.expected_mean).text("bits", bits_of(w.expected_mean)).done())
        .raw("readings", array(readings))
        .raw("report", r.reports == 0 ? "null"
                                      : Object().number("mean", mean).text("bits", hex_bits(r.mean_bits))
                                            .integer("ms", r.ms).integer("reports", r.reports).done())
        .raw("floor", f.pass_ms < 0 ? "null"
                                    : Object().measured("pass_ms", f.pass_ms).measured("floor_ms", f.floor_ms)
                                          .measured("ratio", f.ratio).measured("clean_floor_ms", f.clean_floor_ms)
                                          .measured("clean_ratio", f.clean_ratio).done())
        .raw("problems", problems(f.problems))
        .raw("notes", strings(notes))
        .done();
}

} // namespace

// Walks s one UTF-8 sequence at a time and returns it quoted. Whatever the bytes, the result is
// valid UTF-8 with no raw control character below 0x20.
std::string json_string(const std::string &s)
{
    std::string j = "\"";
    for (size_t k = 0; k < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        size_t n = utf8_length(s, k);
        if (n == 0) {
            j += "\\ufffd";
            // Skips one byte only, so that a good character right after a bad byte is still read.
            ++k;
            continue;
        }
        if (c == '"' || c == '\\') {
            j += '\\';
            j += static_cast<char>(c);
        } else if (c == '\n') {
            j += "\\n";
        } else if (c == '\t') {
            j += "\\t";
        } else if (c == '\r') {
            j += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            j += b;
        } else {
            // Longer sequences always arrive here whole, since their first byte is at least 0xc2
            // and matches no test above.
            j.append(s, k, n);
        }
        k += n;
    }
    return j + "\"";
}

std::string json_number(double d)
{
    // JSON has no infinity or NaN.
    if (!std::isfinite(d))
        return "null";
    char b[32];
    // Seventeen significant digits bring back the same double when read: 0.1 is written as
    // 0.10000000000000001.
    snprintf(b, sizeof b, "%.17g", d);
    return b;
}

std::string verdict_json(const Verdict &v)
{
    // Indexed by v.status, so the order must match the values of Verdict's statuses, and a new
    // status needs an entry here.
    static const char *const verdicts[] = {"sound", "rejected", "cannot judge"};
    std::vector<std::string> kinds;
    for (Problem p : v.kinds)
        kinds.push_back(json_string(problem_name(p)));
    return Object()
        .text("schema", schema)
        .text("input", v.name)
        .integer("status", v.status)
        .text("verdict", verdicts[v.status])
        .text("line", last_line(v))
        .reason("reason", v.status == Verdict::CannotJudge ? v.why : "")
        .raw("kinds", array(kinds))
        .raw("machine_code", machine_code(v))
        .raw("run", v.run_reached ? witnessed_run(v.run) : "null")
        .done();
}

// Newlines inside strings are escaped, so each verdict takes exactly one line of output.
void print_json(const Verdict &v, std::FILE *out) { fprintf(out, "%s\n", verdict_json(v).c_str()); }

} // namespace sumcheck
