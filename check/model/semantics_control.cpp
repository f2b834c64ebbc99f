// Branches, calls, returns and the stack's own instructions; the readings.
#include "semantics.h"

namespace sumcheck {

namespace {

uint64_t mask_of(unsigned bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }

void reading(Core &m, const std::string &how)
{
    if (m.past_end_reading()) {
        m.clobber_for_call();
        return;
    }
    if (m.in_timed_region()) {
        m.stop(); // the end reading: the state as the call sees it
        return;
    }
    m.clobber_for_call();
    m.set_gpr(0, Int::of(Int::Base::Start, 0));
    m.first_reading(how);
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
    "__cyg_profile_func_exit", "_mcleanup",
    "close", "close_range", "closefrom", "dup", "dup2", "dup3",
};

bool beside(const std::string &name)
{
    for (const char *b : beside_imports)
        if (name == b)
            return true;
    return false;
}

// What syscall() does to memory with the number it is given (the split
// stack's constructor maps and unmaps to have those functions resolved).
Mapping memory_call(const Core &m, const std::string &name)
{
    if (name != "syscall")
        return Mapping::NotMemory;
    const Int args[4] = {m.gpr(6), m.gpr(2), m.gpr(1), m.gpr(8)};
    return memory_mapping(m, m.gpr(7), args);
}

// What the program calls, and where: the samples before the first reading,
// the report and its error paths after the second, the C runtime's start-up
// and exit and the stack protector's failure anywhere.
bool known_here(const Core &m, const std::string &name)
{
    for (const char *any : {"__cxa_atexit", "__cxa_finalize", "atexit", "on_exit", "exit",
                            "__stack_chk_fail", "_ITM_registerTMCloneTable", "_ITM_deregisterTMCloneTable"})
        if (name == any)
            return true;
    if (!m.in_timed_region() && !m.past_end_reading())
        return name == "rand";
    if (m.past_end_reading())
        for (const char *report : {"printf", "__printf_chk", "fputs", "fwrite", "perror", "fclose", "fprintf", "__fprintf_chk", "fputc", "putc", "fputc_unlocked", "putc_unlocked", "fwrite_unlocked", "fputs_unlocked"})
            if (name == report)
                return true;
    return false;
}

// The C runtime's calls around main, and the clock: true where the call is
// done.
bool runtime_call(Core &m, const std::string &name)
{
    // The start code's call of the C runtime: main, and what runs around it.
    if (m.in_start_code() && name == "__libc_start_main") {
        m.libc_start_main();
        return true;
    }
    if ((m.in_constructors() || m.in_start_code()) && name == "clock") {
        m.fail("clock read before main");
        return true;
    }
    if (!m.in_timed_region() && (name == "atexit" || name == "__cxa_atexit" || name == "on_exit")) {
        m.called(name);
        m.register_at_exit(name);
        m.clobber_for_call();
        m.set_gpr(0, Int::number(0)); // registered
        return true;
    }
    if (name == "clock") {
        reading(m, "");
        return true;
    }
    return false;
}

// The generator's seed, by any of its names.
bool seeds(const std::string &name)
{
    for (const char *seed : {"srand", "srandom", "initstate", "setstate", "srand48", "seed48", "lcong48"})
        if (name == seed)
            return true;
    return false;
}

// What the call may write to static data, and the draws: true for a seed
// before the end reading, which is judged here.
bool draws_and_data(Core &m, const std::string &name)
{
    // What a call may write, the machine does not see: rand keeps its state
    // in the C library, and the exit handlers' registration in its own.
    const bool judged = (beside(name) && memory_call(m, name) != Mapping::AwayFromCode) || seeds(name);
    if (name != "rand")
        m.forget_data(judged);
    if (name == "rand" && !m.in_timed_region() && !m.past_end_reading())
        m.count_draw();
    // A seed: the samples are another sequence than the unseeded one the
    // figure is for.
    if (seeds(name) && !m.past_end_reading()) {
        m.problem(Problem::SamplesNotUnseeded, "a call of " + name + ": the samples are another sequence");
        m.clobber_for_call();
        return true;
    }
    return false;
}

// After the end reading, the report, its stream's calls, and what else
// writes standard output: true where the call is done.
bool output_call(Core &m, const std::string &name)
{
    if (!m.past_end_reading())
        return false;
    if (name == "printf" || name == "__printf_chk")
        m.report_call(name);
    // The close after the report flushes it, and shows whether it got out;
    // what else the report's error paths write must not go to standard
    // output.
    for (const char *to_stream : {"fclose", "fputs", "fwrite", "fprintf", "__fprintf_chk", "fputc", "putc", "fputc_unlocked", "putc_unlocked", "fwrite_unlocked", "fputs_unlocked"})
        if (name == to_stream)
            m.stream_call(name);
    // What writes standard output by itself: anything but the report's one
    // printf there is another line.
    const bool to_descriptor_1 = name == "write" && m.gpr(7).is_number() && m.gpr(7).v == 1;
    for (const char *out : {"puts", "putchar", "putchar_unlocked", "puts_unlocked", "vprintf", "__vprintf_chk", "write"})
        if (name == out && (name != "write" || to_descriptor_1)) {
            m.report_problem("a call of " + name + " after the end reading, which writes standard output besides the report's printf");
            m.called(name);
            m.clobber_for_call();
            return true;
        }
    return false;
}

// Whether the program may make this call where it is.
void judge_call(Core &m, const std::string &name)
{
    const std::string shown = name.empty() ? std::string("an import the file does not name") : name;
    if (!name.empty())
        m.called(name);
    // A call that maps memory away from the code starts nothing; syscall()
    // with any other number may start anything.
    const Mapping kind = memory_call(m, name);
    if (kind == Mapping::MayTouchCode) {
        m.fail("a call of " + name + " that may map, protect or unmap the program's code, so that what runs may not "
               "be the file's bytes");
        return;
    }
    const bool mapping = kind == Mapping::AwayFromCode;
    if (beside(name) && !mapping)
        m.problem(Problem::WorkBesideTheProgram, "a call of " + name + ", which makes other work run");
    if (m.in_timed_region())
        m.problem(Problem::CallInTimedRegion, "a call of " + shown);
    else if (!beside(name) && !known_here(m, name) && !mapping)
        m.not_followed_call(std::string("a call of ") + shown +
                            (m.in_start_code() ? " in the start code" : m.past_end_reading() ? " after the end reading" : " before the first reading") +
                            ", which the machine does not know what it does");
}

// What the call leaves behind it: the end of a path after the end reading
// for what does not return, rand's draw.
void call_returns(Core &m, const std::string &name, const Int &status)
{
    // exit(0) after the end reading is main's return of 0: the report must
    // be there, and exit runs what the binary registered and holds.
    if (m.past_end_reading() && name == "exit" && !m.exiting() && !m.failed() && status.is_number() &&
        (status.v & 0xffffffff) == 0) {
        m.set_gpr(0, status);
        m.path_end();
        if (!m.begin_exit())
            m.stop();
        return;
    }
    // After the end reading, what never returns ends the path: the bytes
    // after its call are another function's, or none.
    if (m.past_end_reading())
        for (const char *end : {"exit", "_exit", "_Exit", "abort", "__stack_chk_fail", "__fortify_fail", "__assert_fail"})
            if (name == end) {
                // The status exit is given is main's return on this path.
                if (name == "exit" || name == "_exit" || name == "_Exit")
                    m.path_end(status);
                m.stop();
            }
    // rand() returns its draw in %eax; the upper half of %rax is not defined.
    if (name == "rand" && !m.in_timed_region() && !m.past_end_reading())
        m.set_gpr(0, Int::of(Int::Base::DrawLow, m.draws() - 1));
}

void call_import(Core &m, const std::string &name)
{
    if (runtime_call(m, name) || draws_and_data(m, name) || output_call(m, name))
        return;
    const Int status = m.reg(ZYDIS_REGISTER_EDI); // exit's, before the call clobbers it
    judge_call(m, name);
    m.clobber_for_call();
    call_returns(m, name, status);
}

// Where a call or jump through an operand goes: a code address, or an import.
bool indirect_target(Core &m, const Insn &i, uint64_t *target, std::string *import)
{
    const Operand &op = i.op(0);
    uint64_t slot;
    if (op.kind == Operand::Kind::Memory && rip_address(i, op, &slot) && !m.program().slot_import(slot).empty()) {
        *import = m.program().slot_import(slot);
        return true;
    }
    Int v = m.read_int(i, op);
    if (v.base == Int::Base::Import) {
        *import = m.program().slot_import(static_cast<uint64_t>(v.v));
        return true;
    }
    if (!v.is_number())
        return m.fail("a call or jump to an address the machine does not know: " + i.text());
    *target = static_cast<uint64_t>(v.v);
    return true;
}

bool call(Core &m, const Insn &i)
{
    uint64_t target = i.target;
    std::string import;
    if (!i.relative && !indirect_target(m, i, &target, &import))
        return false;
    if (import.empty())
        import = m.program().stub_import(target);
    if (!import.empty()) {
        call_import(m, import);
        return true;
    }
    if (m.program().name_at(target) == "clock") {
        m.problem(Problem::ClockReadings, "a clock() the program defines itself, not the C library's");
        reading(m, "");
        return true;
    }
    m.push(Int::number(static_cast<int64_t>(i.next())));
    m.set_pc(target);
    return true;
}

bool jump(Core &m, const Insn &i)
{
    uint64_t target = i.target;
    std::string import;
    if (!i.relative && !indirect_target(m, i, &target, &import))
        return false;
    if (!import.empty()) { // a tail call: the import returns to our caller
        const bool exiting = m.exiting();
        call_import(m, import);
        // exit(0) goes on in what exit runs, not back to the caller.
        if (m.has_stopped() || m.failed() || m.exiting() != exiting)
            return !m.failed();
        Int back = m.pop();
        if (m.back_to_runtime(back))
            return true;
        if (!back.is_number())
            return m.fail("a tail call returns where the machine cannot follow");
        m.set_pc(static_cast<uint64_t>(back.v));
        return true;
    }
    m.set_backward(target <= i.addr);
    m.set_pc(target);
    return true;
}

bool conditional(Core &m, const Insn &i)
{
    bool known;
    bool taken = condition(i.mnemonic, m.flags(), &known);
    // After the end reading a branch on the readings (clock() may fail) or
    // on printf's result goes either way: both paths are followed.
    if (!known && i.relative && m.past_end_reading() && m.may_follow_both())
        return m.follow_both(i);
    if (!known || !i.relative)
        return m.fail("a branch on something the machine does not know: " + i.text());
    m.note_branch(i.mnemonic, taken);
    if (taken) {
        m.set_backward(i.target <= i.addr);
        m.set_pc(i.target);
    }
    return true;
}

// The conditional branch that goes where a conditional move moves.
ZydisMnemonic branch_of(ZydisMnemonic cmov)
{
    static const std::pair<ZydisMnemonic, ZydisMnemonic> pairs[] = {
        {ZYDIS_MNEMONIC_CMOVO, ZYDIS_MNEMONIC_JO},     {ZYDIS_MNEMONIC_CMOVNO, ZYDIS_MNEMONIC_JNO},
        {ZYDIS_MNEMONIC_CMOVB, ZYDIS_MNEMONIC_JB},     {ZYDIS_MNEMONIC_CMOVNB, ZYDIS_MNEMONIC_JNB},
        {ZYDIS_MNEMONIC_CMOVZ, ZYDIS_MNEMONIC_JZ},     {ZYDIS_MNEMONIC_CMOVNZ, ZYDIS_MNEMONIC_JNZ},
        {ZYDIS_MNEMONIC_CMOVBE, ZYDIS_MNEMONIC_JBE},   {ZYDIS_MNEMONIC_CMOVNBE, ZYDIS_MNEMONIC_JNBE},
        {ZYDIS_MNEMONIC_CMOVS, ZYDIS_MNEMONIC_JS},     {ZYDIS_MNEMONIC_CMOVNS, ZYDIS_MNEMONIC_JNS},
        {ZYDIS_MNEMONIC_CMOVL, ZYDIS_MNEMONIC_JL},     {ZYDIS_MNEMONIC_CMOVNL, ZYDIS_MNEMONIC_JNL},
        {ZYDIS_MNEMONIC_CMOVLE, ZYDIS_MNEMONIC_JLE},   {ZYDIS_MNEMONIC_CMOVNLE, ZYDIS_MNEMONIC_JNLE},
        {ZYDIS_MNEMONIC_CMOVP, ZYDIS_MNEMONIC_JP},     {ZYDIS_MNEMONIC_CMOVNP, ZYDIS_MNEMONIC_JNP},
    };
    for (const auto &p : pairs)
        if (p.first == cmov)
            return p.second;
    return ZYDIS_MNEMONIC_INVALID;
}

// A choice between two code addresses in registers, as clang makes a
// computed goto's branch (lea of one label, cmov of the other, jmp through
// the register): decided by the flags as the branch it stands for, and
// recorded as one, so that a loop run in one step stops where it would go
// the other way. Any other conditional move takes the generic rules, which
// give a value the sum must never depend on.
bool conditional_move(Core &m, const Insn &i)
{
    if (i.visible_count() != 2 || i.op(0).kind != Operand::Kind::Register || i.op(1).kind != Operand::Kind::Register ||
        i.op(0).width != 64)
        return execute_generic(m, i);
    const Int to = m.read_int(i, i.op(0)), from = m.read_int(i, i.op(1));
    const ZydisMnemonic jcc = branch_of(i.mnemonic);
    bool known = false;
    const bool taken = jcc != ZYDIS_MNEMONIC_INVALID && condition(jcc, m.flags(), &known);
    if (!known || !code_address(m, to) || !code_address(m, from))
        return execute_generic(m, i);
    m.set_role(Role::Target);
    m.note_branch(jcc, taken);
    return m.write_int(i, i.op(0), taken ? from : to);
}

bool ret(Core &m, const Insn &i)
{
    Int back = m.pop();
    if (m.back_to_runtime(back))
        return true;
    if (m.in_start_code() && !back.is_number())
        return m.fail("the start code returns before it calls __libc_start_main");
    if (i.visible_count() == 1 && m.gpr(4).base == Int::Base::Stack) {
        Int sp = m.gpr(4);
        sp.v += static_cast<int64_t>(i.op(0).imm);
        m.set_gpr(4, sp);
    }
    if (back.base == Int::Base::Import) {
        // A retpoline: the thunk wrote an import's address over its own
        // return and returns there; the import returns to the thunk's caller.
        const std::string name = m.program().slot_import(static_cast<uint64_t>(back.v));
        const bool exiting = m.exiting();
        call_import(m, name);
        if (m.failed())
            return false;
        // exit() entered by the thunk: what runs at exit takes over.
        if (m.exiting() != exiting)
            return true;
        Int caller = m.pop();
        // The end reading stops the run as the call returns: in the thunk's
        // caller, as after a direct call, so that what follows is main's.
        if (m.has_stopped()) {
            if (caller.is_number())
                m.set_pc(static_cast<uint64_t>(caller.v));
            return true;
        }
        if (m.back_to_runtime(caller))
            return true;
        if (!caller.is_number())
            return m.fail("an import entered by a return comes back where the machine cannot follow");
        m.set_pc(static_cast<uint64_t>(caller.v));
        return true;
    }
    if (!back.is_number()) {
        if (!m.past_end_reading()) {
            m.problem(Problem::ClockReadings, "main returns before a second reading");
        } else {
            m.path_end();
            // main returned 0: exit runs what the binary registered and holds.
            if (m.begin_exit())
                return true;
        }
        m.stop();
        return true;
    }
    m.set_pc(static_cast<uint64_t>(back.v));
    return true;
}

} // namespace

void run_import(Machine &machine, const std::string &name)
{
    Core m(machine);
    call_import(m, name);
}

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

namespace {

// A prefetch ahead in the summed array is a hint the loop may carry (g++
// gives one per cache line for AMD tunings at -O3); one of anything else
// brings a second stream of memory in.
bool prefetch(Core &m, const Insn &i)
{
    if (!m.in_timed_region() || i.visible_count() != 1 || i.op(0).kind != Operand::Kind::Memory)
        return true;
    const Int a = m.address(i, i.op(0));
    const int64_t ahead = 4096; // past the last element, as far as a loop prefetches
    if (!(a.is_number() && m.array_known() && a.v >= m.array_base() && a.v - m.array_base() < elements * 8 + ahead)) {
        m.set_unjustified(Problem::SecondMemoryStream);
    }
    return true;
}

bool nothing(Core &, const Insn &) { return true; }

bool push(Core &m, const Insn &i)
{
    m.push(m.read_int(i, i.op(0)));
    return true;
}

bool pop(Core &m, const Insn &i)
{
    Int v = m.pop();
    return m.write_int(i, i.op(0), v);
}

bool leave(Core &m, const Insn &)
{
    m.set_gpr(4, m.gpr(5));
    m.set_gpr(5, m.pop());
    return true;
}

} // namespace

void add_control_semantics(SemanticsTable &t)
{
    t.add({ZYDIS_MNEMONIC_NOP, ZYDIS_MNEMONIC_ENDBR64}, nothing, Role::Padding);
    t.add({ZYDIS_MNEMONIC_PREFETCHNTA, ZYDIS_MNEMONIC_PREFETCHT0, ZYDIS_MNEMONIC_PREFETCHT1, ZYDIS_MNEMONIC_PREFETCHT2,
           ZYDIS_MNEMONIC_PREFETCHW},
          prefetch, Role::Padding);
    // A return thunk's capture loop holds them, and runs only under
    // speculation; run per element they stall the loop for tens of cycles
    // each, so they are never padding there.
    t.add({ZYDIS_MNEMONIC_PAUSE, ZYDIS_MNEMONIC_LFENCE}, nothing, Role::Unjustified);
    t.add({ZYDIS_MNEMONIC_CALL}, call, Role::Branch);
    t.add({ZYDIS_MNEMONIC_JMP}, jump, Role::Branch);
    t.add({ZYDIS_MNEMONIC_RET}, ret, Role::Branch);
    t.add({ZYDIS_MNEMONIC_CMOVO, ZYDIS_MNEMONIC_CMOVNO, ZYDIS_MNEMONIC_CMOVB, ZYDIS_MNEMONIC_CMOVNB, ZYDIS_MNEMONIC_CMOVZ,
           ZYDIS_MNEMONIC_CMOVNZ, ZYDIS_MNEMONIC_CMOVBE, ZYDIS_MNEMONIC_CMOVNBE, ZYDIS_MNEMONIC_CMOVS, ZYDIS_MNEMONIC_CMOVNS,
           ZYDIS_MNEMONIC_CMOVL, ZYDIS_MNEMONIC_CMOVNL, ZYDIS_MNEMONIC_CMOVLE, ZYDIS_MNEMONIC_CMOVNLE, ZYDIS_MNEMONIC_CMOVP,
           ZYDIS_MNEMONIC_CMOVNP},
          conditional_move);
    t.add({ZYDIS_MNEMONIC_PUSH}, push);
    t.add({ZYDIS_MNEMONIC_POP}, pop);
    t.add({ZYDIS_MNEMONIC_LEAVE}, leave);
    // Every conditional branch the decoder knows, the count's (jrcxz, loop)
    // too: condition() says which of them the flags decide.
    t.add({ZYDIS_MNEMONIC_JO, ZYDIS_MNEMONIC_JNO, ZYDIS_MNEMONIC_JB, ZYDIS_MNEMONIC_JNB, ZYDIS_MNEMONIC_JZ,
           ZYDIS_MNEMONIC_JNZ, ZYDIS_MNEMONIC_JBE, ZYDIS_MNEMONIC_JNBE, ZYDIS_MNEMONIC_JS, ZYDIS_MNEMONIC_JNS,
           ZYDIS_MNEMONIC_JP, ZYDIS_MNEMONIC_JNP, ZYDIS_MNEMONIC_JL, ZYDIS_MNEMONIC_JNL, ZYDIS_MNEMONIC_JLE,
           ZYDIS_MNEMONIC_JNLE, ZYDIS_MNEMONIC_JCXZ, ZYDIS_MNEMONIC_JECXZ, ZYDIS_MNEMONIC_JRCXZ, ZYDIS_MNEMONIC_LOOP,
           ZYDIS_MNEMONIC_LOOPE, ZYDIS_MNEMONIC_LOOPNE, ZYDIS_MNEMONIC_JKZD, ZYDIS_MNEMONIC_JKNZD},
          conditional, Role::Branch);
}

} // namespace sumcheck
