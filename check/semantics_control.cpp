// Branches, calls, returns and the stack's own instructions; the readings.
#include "machine_state.h"

namespace sumcheck {

namespace {

uint64_t mask_of(unsigned bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }

void reading(Machine &m, const std::string &how)
{
    if (m.after) {
        m.clobber_for_call();
        return;
    }
    if (m.timed) {
        m.stopped = true; // the end reading: the state as the call sees it
        return;
    }
    m.clobber_for_call();
    m.s.gpr[0] = Int::of(Int::Base::Start, 0);
    m.timed = true;
    m.have_array = m.fill_count == elements && m.fill_hi - m.fill_lo == 8 * (elements - 1);
    m.array = m.fill_lo;
    // Samples stored in order from the first draw place the array where
    // the first of them went, though the fill left a gap.
    if (!m.have_array && m.fill.started && m.fill.first == 0 && m.fill.lost.empty() && m.before_failure_.empty()) {
        m.have_array = true;
        m.array = m.fill.origin;
    }
    if (m.rand_calls != elements && m.before_failure_.empty())
        m.problem(Problem::SamplesNotUnseeded, std::to_string(m.rand_calls) +
                                                   " calls of rand() before the first reading, not 10,000,000");
    if (!m.before_failure_.empty())
        m.problem(Problem::NotUnderstood, m.before_failure_);
    else if (!m.have_array)
        m.fail("no array of 10,000,000 doubles filled before the first reading" + how);
    else
        m.judge_fill();
}

// Imports that make other work run beside the program, by any of their
// names: signal handlers, threads, processes, timers, the system called
// directly or through a symbol looked up at run time, profiling, and
// descriptors the program never opened closed or replaced.
const char *const beside_imports[] = {
    "signal", "sigaction", "sigset", "bsd_signal", "sysv_signal", "__sysv_signal", "ssignal", "sigvec",
    "pthread_create", "clone", "clone3", "__clone", "thrd_create",
    "fork", "vfork", "_Fork", "__fork", "posix_spawn", "posix_spawnp", "system", "popen",
    "execve", "execv", "execvp", "execvpe", "execl", "execlp", "execle", "fexecve", "execveat",
    "setitimer", "alarm", "ualarm", "timer_create", "timer_settime", "timerfd_create", "timerfd_settime",
    "syscall", "dlsym", "dlvsym", "dlopen", "dlmopen",
    "mcount", "_mcount", "__fentry__", "__monstartup", "monstartup", "profil", "__cyg_profile_func_enter",
    "__cyg_profile_func_exit",
    "close", "close_range", "closefrom", "dup", "dup2", "dup3",
};

bool beside(const std::string &name)
{
    for (const char *b : beside_imports)
        if (name == b)
            return true;
    return false;
}

// What the program calls, and where: the samples before the first reading,
// the report and its error paths after the second, the C runtime's start-up
// and exit and the stack protector's failure anywhere.
bool known_here(const Machine &m, const std::string &name)
{
    for (const char *any : {"__libc_start_main", "__cxa_atexit", "__cxa_finalize", "atexit", "exit",
                            "__stack_chk_fail", "_ITM_registerTMCloneTable", "_ITM_deregisterTMCloneTable"})
        if (name == any)
            return true;
    if (!m.timed && !m.after)
        return name == "rand";
    if (m.after)
        for (const char *report : {"printf", "__printf_chk", "fputs", "fwrite", "perror", "fclose"})
            if (name == report)
                return true;
    return false;
}

void call_import(Machine &m, const std::string &name)
{
    if (m.startup && name == "clock") {
        m.fail("clock read before main");
        return;
    }
    if (name == "clock")
        return reading(m, "");
    // What a call may write, the machine does not see: rand keeps its state
    // in the C library, and the exit handlers' registration in its own.
    bool judged = beside(name) && !(name == "syscall" && memory_system_call(m.s.gpr[7]));
    for (const char *seed : {"srand", "srandom", "initstate", "setstate", "srand48", "seed48", "lcong48"})
        judged |= name == seed;
    if (name != "rand" && name != "__cxa_atexit")
        m.forget_data(judged);
    if (name == "rand" && !m.timed && !m.after)
        ++m.rand_calls;
    // The generator's seed, by any of its names: the samples are another
    // sequence than the unseeded one the figure is for.
    for (const char *seed : {"srand", "srandom", "initstate", "setstate", "srand48", "seed48", "lcong48"})
        if (name == seed && !m.after) {
            m.problem(Problem::SamplesNotUnseeded, "a call of " + name + ": the samples are another sequence");
            m.clobber_for_call();
            return;
        }
    if (m.after && (name == "printf" || name == "__printf_chk"))
        m.report_call(name);
    // The close after the report flushes it, and shows whether it got out.
    if (m.after && name == "fclose" && m.s.reports > 0)
        m.s.closed = true;
    // What writes standard output by itself: anything but the report's one
    // printf there is another line.
    if (m.after)
        for (const char *out : {"puts", "putchar", "putchar_unlocked", "puts_unlocked", "vprintf", "__vprintf_chk"})
            if (name == out) {
                m.report_problem("a call of " + name + " after the end reading, which writes standard output besides the report's printf");
                m.imports_called.insert(name);
                m.clobber_for_call();
                return;
            }
    const std::string shown = name.empty() ? std::string("an import the file does not name") : name;
    if (!name.empty())
        m.imports_called.insert(name);
    // syscall() with a number it knows to map memory (the split stack's
    // constructor maps and unmaps to have those functions resolved) starts
    // nothing; with any other number it may start anything.
    const bool mapping = name == "syscall" && memory_system_call(m.s.gpr[7]);
    if (beside(name) && !mapping)
        m.problem(Problem::WorkBesideTheProgram, "a call of " + name + ", which makes other work run");
    if (m.timed)
        m.problem(Problem::CallInTimedRegion, "a call of " + shown);
    else if (!beside(name) && !known_here(m, name) && !mapping)
        m.not_followed_call(std::string("a call of ") + shown + (m.after ? " after the end reading" : " before the first reading") +
                            ", which the machine does not know what it does");
    m.clobber_for_call();
    // After the end reading, what never returns ends the path: the bytes
    // after its call are another function's, or none.
    if (m.after)
        for (const char *end : {"exit", "_exit", "_Exit", "abort", "__stack_chk_fail", "__fortify_fail", "__assert_fail"})
            if (name == end)
                m.stopped = true;
    // rand() returns its draw in %eax; the upper half of %rax is not defined.
    if (name == "rand" && !m.timed && !m.after)
        m.s.gpr[0] = Int::of(Int::Base::DrawLow, m.rand_calls - 1);
}

// Where a call or jump through an operand goes: a code address, or an import.
bool indirect_target(Machine &m, const Insn &i, uint64_t *target, std::string *import)
{
    const Operand &op = i.op(0);
    uint64_t slot;
    if (op.kind == Operand::Kind::Memory && rip_address(i, op, &slot) && !m.p_.slot_import(slot).empty()) {
        *import = m.p_.slot_import(slot);
        return true;
    }
    Int v = m.read_int(i, op);
    if (v.base == Int::Base::Import) {
        *import = m.p_.slot_import(static_cast<uint64_t>(v.v));
        return true;
    }
    if (!v.is_number())
        return m.fail("a call or jump to an address the machine does not know: " + i.text);
    *target = static_cast<uint64_t>(v.v);
    return true;
}

bool call(Machine &m, const Insn &i)
{
    uint64_t target = i.target;
    std::string import;
    if (!i.relative && !indirect_target(m, i, &target, &import))
        return false;
    if (import.empty())
        import = m.p_.stub_import(target);
    m.role = Role::Branch;
    if (!import.empty()) {
        call_import(m, import);
        return true;
    }
    if (m.p_.name_at(target) == "clock") {
        m.problem(Problem::ClockReadings, "a clock() the program defines itself, not the C library's");
        reading(m, "");
        return true;
    }
    m.push(Int::number(static_cast<int64_t>(i.next())));
    m.s.pc = target;
    return true;
}

bool jump(Machine &m, const Insn &i)
{
    uint64_t target = i.target;
    std::string import;
    if (!i.relative && !indirect_target(m, i, &target, &import))
        return false;
    m.role = Role::Branch;
    if (!import.empty()) { // a tail call: the import returns to our caller
        call_import(m, import);
        Int back = m.pop();
        if (m.startup && back.base == Int::Base::Unknown) { // back to the C runtime
            m.stopped = true;
            return true;
        }
        if (!back.is_number())
            return m.fail("a tail call returns where the machine cannot follow");
        m.s.pc = static_cast<uint64_t>(back.v);
        return true;
    }
    m.backward = target <= i.addr;
    m.s.pc = target;
    return true;
}

bool conditional(Machine &m, const Insn &i)
{
    bool known;
    bool taken = condition(i.mnemonic, m.s.flags, &known);
    // After the end reading a branch on the readings (clock() may fail) or
    // on printf's result goes either way: both paths are followed.
    if (!known && i.relative && m.after && m.paths_.size() < 32) {
        if (!m.spend(m.state_cost()))
            return false;
        State other = m.s;
        other.pc = i.target;
        m.paths_.push_back(other);
        m.role = Role::Branch;
        return true;
    }
    if (!known || !i.relative)
        return m.fail("a branch on something the machine does not know: " + i.text);
    m.note_branch(i.mnemonic, taken);
    m.role = Role::Branch;
    if (taken) {
        m.backward = i.target <= i.addr;
        m.s.pc = i.target;
    }
    return true;
}

bool ret(Machine &m, const Insn &i)
{
    Int back = m.pop();
    if (m.startup && back.base == Int::Base::Unknown) { // back to the C runtime
        m.stopped = true;
        m.role = Role::Branch;
        return true;
    }
    if (i.visible_count() == 1 && m.s.gpr[4].base == Int::Base::Stack)
        m.s.gpr[4].v += static_cast<int64_t>(i.op(0).imm);
    m.role = Role::Branch;
    if (back.base == Int::Base::Import) {
        // A retpoline: the thunk wrote an import's address over its own
        // return and returns there; the import returns to the thunk's caller.
        const std::string name = m.p_.slot_import(static_cast<uint64_t>(back.v));
        call_import(m, name);
        if (!m.failure_.empty() || m.stopped)
            return m.failure_.empty();
        Int caller = m.pop();
        if (m.startup && caller.base == Int::Base::Unknown) {
            m.stopped = true;
            return true;
        }
        if (!caller.is_number())
            return m.fail("an import entered by a return comes back where the machine cannot follow");
        m.s.pc = static_cast<uint64_t>(caller.v);
        return true;
    }
    if (!back.is_number()) {
        if (!m.after)
            m.problem(Problem::ClockReadings, "main returns before a second reading");
        else
            m.path_end();
        m.stopped = true;
        return true;
    }
    m.s.pc = static_cast<uint64_t>(back.v);
    return true;
}

} // namespace

bool condition(ZydisMnemonic mn, const Flags &f, bool *known)
{
    *known = false;
    const unsigned w = f.width;
    const uint64_t mask = mask_of(w), sign = 1ull << (w - 1);
    uint64_t x = static_cast<uint64_t>(f.a.v) & mask, y = static_cast<uint64_t>(f.b.v) & mask, r;
    bool cf = false, of = false;
    switch (f.op) {
    case Flags::Op::Sub:
        if (f.a.base == Int::Base::Thread && f.b.base == Int::Base::Thread && f.a.v == f.b.v)
            x = y = 0; // the canary compared with itself
        else if ((f.a.base == Int::Base::Stack && f.b.base == Int::Base::Thread) ||
                 (f.a.base == Int::Base::Thread && f.b.base == Int::Base::Stack))
            // A split stack's limit: the stack pointer lies above it, since
            // main and the kernel need no more than a fresh stack's first page.
            x = f.a.base == Int::Base::Stack ? mask >> 1 : 1, y = f.a.base == Int::Base::Stack ? 1 : mask >> 1;
        else if (f.a.base != f.b.base || !(f.a.is_number() || f.a.base == Int::Base::Stack || f.a.base == Int::Base::Start))
            return false;
        r = (x - y) & mask;
        cf = x < y;
        of = ((x ^ y) & (x ^ r) & sign) != 0;
        break;
    case Flags::Op::Add:
        if (!f.a.is_number() || !f.b.is_number())
            return false;
        r = (x + y) & mask;
        cf = r < x;
        of = (~(x ^ y) & (x ^ r) & sign) != 0;
        break;
    case Flags::Op::Logic:
        if (!f.a.is_number())
            return false;
        r = x;
        break;
    case Flags::Op::Shift: // a shift's carry and overflow are the bits it shifted out: only zero and sign are known
        if (!f.a.is_number() || !(mn == ZYDIS_MNEMONIC_JZ || mn == ZYDIS_MNEMONIC_JNZ || mn == ZYDIS_MNEMONIC_JS ||
                                  mn == ZYDIS_MNEMONIC_JNS))
            return false;
        r = x;
        break;
    default:
        return false;
    }
    const bool zf = r == 0, sf = (r & sign) != 0;
    const bool carry_needed = mn == ZYDIS_MNEMONIC_JB || mn == ZYDIS_MNEMONIC_JNB || mn == ZYDIS_MNEMONIC_JBE ||
                              mn == ZYDIS_MNEMONIC_JNBE;
    if (carry_needed && !f.carry)
        return false;
    *known = true;
    switch (mn) {
    case ZYDIS_MNEMONIC_JZ: return zf;
    case ZYDIS_MNEMONIC_JNZ: return !zf;
    case ZYDIS_MNEMONIC_JB: return cf;
    case ZYDIS_MNEMONIC_JNB: return !cf;
    case ZYDIS_MNEMONIC_JBE: return cf || zf;
    case ZYDIS_MNEMONIC_JNBE: return !cf && !zf;
    case ZYDIS_MNEMONIC_JL: return sf != of;
    case ZYDIS_MNEMONIC_JNL: return sf == of;
    case ZYDIS_MNEMONIC_JLE: return zf || sf != of;
    case ZYDIS_MNEMONIC_JNLE: return !zf && sf == of;
    case ZYDIS_MNEMONIC_JS: return sf;
    case ZYDIS_MNEMONIC_JNS: return !sf;
    case ZYDIS_MNEMONIC_JO: return of;
    case ZYDIS_MNEMONIC_JNO: return !of;
    default:
        *known = false;
        return false;
    }
}

// A prefetch ahead in the summed array is a hint the loop may carry (g++
// gives one per cache line for AMD tunings at -O3); one of anything else
// brings a second stream of memory in.
bool prefetch(Machine &m, const Insn &i)
{
    m.role = Role::Padding;
    if (!m.timed || i.visible_count() != 1 || i.op(0).kind != Operand::Kind::Memory)
        return true;
    const Int a = m.address(i, i.op(0));
    const int64_t ahead = 4096; // past the last element, as far as a loop prefetches
    if (!(a.is_number() && m.have_array && a.v >= m.array && a.v - m.array < elements * 8 + ahead)) {
        m.role = Role::Unjustified;
        m.unjustified = Problem::SecondMemoryStream;
    }
    return true;
}

bool execute_control(Machine &m, const Insn &i, bool *handled)
{
    *handled = true;
    switch (i.mnemonic) {
    case ZYDIS_MNEMONIC_NOP:
    case ZYDIS_MNEMONIC_ENDBR64:
        m.role = Role::Padding;
        return true;
    case ZYDIS_MNEMONIC_PREFETCHNTA: case ZYDIS_MNEMONIC_PREFETCHT0: case ZYDIS_MNEMONIC_PREFETCHT1:
    case ZYDIS_MNEMONIC_PREFETCHT2: case ZYDIS_MNEMONIC_PREFETCHW:
        return prefetch(m, i);
    case ZYDIS_MNEMONIC_PAUSE:
    case ZYDIS_MNEMONIC_LFENCE:
        // A return thunk's capture loop holds them, and runs only under
        // speculation; run per element they stall the loop for tens of
        // cycles each, so they are never padding there.
        m.role = Role::Unjustified;
        m.unjustified = Problem::OtherWorkInTimedRegion;
        return true;
    case ZYDIS_MNEMONIC_CALL:
        return call(m, i);
    case ZYDIS_MNEMONIC_JMP:
        return jump(m, i);
    case ZYDIS_MNEMONIC_RET:
        return ret(m, i);
    case ZYDIS_MNEMONIC_PUSH:
        m.push(m.read_int(i, i.op(0)));
        return true;
    case ZYDIS_MNEMONIC_POP: {
        Int v = m.pop();
        return m.write_int(i, i.op(0), v);
    }
    case ZYDIS_MNEMONIC_LEAVE:
        m.s.gpr[4] = m.s.gpr[5];
        m.s.gpr[5] = m.pop();
        return true;
    default:
        break;
    }
    if (i.is_conditional())
        return conditional(m, i);
    *handled = false;
    return true;
}

} // namespace sumcheck
