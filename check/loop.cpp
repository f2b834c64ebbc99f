/*
 * Turns a loop of machine code into text in which registers are numbered by first use and code and
 * data addresses are left out, so loops that differ in those alone read the same. The loop's head
 * comes either from timed_loop_head, which picks it from an emulated run, or from
 * function_loop_head, which scans a named function. loop_at then follows the code from that head
 * to the branch back and renders it, and print_loop joins the steps and reports failures.
 * Rendering waits for the complete path, because branch targets are written as positions in it.
 */
#include "loop.h"

#include <elf.h>

#include <algorithm>
#include <map>
#include <set>

namespace sumcheck {

namespace {

// Longer than any loop a compiler makes of the sum, even unrolled by 32.
const size_t longest_loop = 4096;

std::string hex(uint64_t v)
{
    // The longest result is "0x", 16 digits and the terminator, 19 bytes.
    char b[32];
    snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

// Registers renamed by first use, each class on its own count.
class Names {
public:
    // The name is tied to the full register and the width is added after it. If rax is the first
    // general register met it gives "r0.64", and a later eax gives "r0.32". The four general
    // classes share one count and the three vector classes another, so a change of width does not
    // start new numbers.
    std::string reg(ZydisRegister r, uint16_t width)
    {
        ZydisRegisterClass c = ZydisRegisterGetClass(r);
        const char *prefix = nullptr;
        switch (c) {
        case ZYDIS_REGCLASS_GPR8:
        case ZYDIS_REGCLASS_GPR16:
        case ZYDIS_REGCLASS_GPR32:
        case ZYDIS_REGCLASS_GPR64: prefix = "r"; break;
        case ZYDIS_REGCLASS_XMM:
        case ZYDIS_REGCLASS_YMM:
        case ZYDIS_REGCLASS_ZMM: prefix = "v"; break;
        case ZYDIS_REGCLASS_MASK: prefix = "k"; break;
        default: break;
        }
        // Others (segment, flags, x87) are not allocated: they keep their names.
        if (!prefix)
            return ZydisRegisterGetString(r);
        ZydisRegister full = full_register(r);
        auto it = names_.find(full);
        if (it == names_.end())
            it = names_.emplace(full, prefix + std::to_string(count_[prefix]++)).first;
        return it->second + "." + std::to_string(width);
    }

private:
    std::map<ZydisRegister, std::string> names_;
    std::map<std::string, int> count_;
};

// Gives, for example, "m64[r0.64+r1.64*8+0x10]" for a 64-bit access, with "a" instead of "m" where
// the operand only computes an address. The base is named before the index, which fixes their
// numbers when both are new.
std::string memory(Names &names, const Operand &op)
{
    std::string s = (op.mem.address_only ? "a" : "m") + std::to_string(op.width) + "[";
    const bool rip = op.mem.base == ZYDIS_REGISTER_RIP;
    // In 64-bit mode the other segments have base zero and change no address, so they are left
    // out.
    if (op.mem.segment == ZYDIS_REGISTER_FS || op.mem.segment == ZYDIS_REGISTER_GS)
        s += std::string(ZydisRegisterGetString(op.mem.segment)) + ":";
    std::string parts;
    if (op.mem.base != ZYDIS_REGISTER_NONE && !rip)
        parts += names.reg(op.mem.base, 64);
    if (op.mem.index != ZYDIS_REGISTER_NONE)
        parts += (parts.empty() ? "" : "+") + names.reg(op.mem.index, 64) + "*" + std::to_string(op.mem.scale);
    // Without a base the displacement is where the data lies: a build's own
    // address, as a RIP-relative one is.
    if (rip || op.mem.base == ZYDIS_REGISTER_NONE)
        parts += (parts.empty() ? "" : "+") + std::string("addr");
    else if (op.mem.disp)
        parts += (op.mem.disp < 0 ? "-" : "+") + hex(op.mem.disp < 0 ? -static_cast<uint64_t>(op.mem.disp) : op.mem.disp);
    return s + parts + "]";
}

std::string line(Names &names, const Insn &i, const LoopCode &loop)
{
    std::string s = ZydisMnemonicGetString(i.mnemonic);
    const size_t visible = i.visible_count();
    for (size_t k = 0; k < visible; ++k) {
        const Operand &op = i.op(k);
        s += k ? ", " : " ";
        switch (op.kind) {
        case Operand::Kind::Register: s += names.reg(op.reg, op.width); break;
        case Operand::Kind::Memory: s += memory(names, op); break;
        case Operand::Kind::Immediate:
            if (i.relative) {
                // The number is the target's place in the path, not a byte offset: with a path of
                // 0x100, 0x104, 0x10a, a branch to 0x104 reads "loop+1". A target off the path
                // reads "out", wherever it lies.
                auto at = std::find(loop.path.begin(), loop.path.end(), i.target);
                s += at == loop.path.end() ? "out" : "loop+" + std::to_string(at - loop.path.begin());
            } else {
                s += "$" + hex(op.imm);
            }
            break;
        case Operand::Kind::Pointer: s += "addr"; break;
        }
    }
    // As a write mask k0 means no masking, so it prints nothing.
    if (i.mask != ZYDIS_REGISTER_NONE && i.mask != ZYDIS_REGISTER_K0)
        s += " {" + names.reg(i.mask, 64) + "}";
    return s;
}

} // namespace

// Follows one path from the head: direct jumps are taken, and a conditional branch that does not
// target the head is treated as not taken. The path is therefore in execution order, which need
// not be address order.
Result<LoopCode> loop_at(const Program &program, uint64_t head)
{
    LoopCode loop;
    loop.head = head;
    std::vector<const Insn *> insns;
    std::set<uint64_t> seen;
    for (uint64_t pc = head;;) {
        if (insns.size() >= longest_loop)
            return failure<LoopCode>("no branch back to the loop's head at " + hex(head) + " within " +
                                     std::to_string(longest_loop) + " instructions");
        if (!seen.insert(pc).second)
            return failure<LoopCode>("the code from " + hex(head) + " comes round at " + hex(pc) +
                                     " without branching back to it");
        auto r = program.at(pc);
        if (!r.ok())
            return failure<LoopCode>(r.error);
        const Insn &i = *r.value;
        insns.push_back(&i);
        loop.path.push_back(pc);
        // Tested before the exits below, so a plain jump to the head ends the loop as a
        // conditional one does. The branch itself is already in the path and becomes the last
        // line.
        if ((i.is_jump() || i.is_conditional()) && i.relative && i.target == head)
            break;
        if (i.is_return() || (i.is_jump() && !i.relative))
            return failure<LoopCode>("the loop at " + hex(head) + " leaves at " + hex(pc) + " (" + i.text +
                                     ") before it branches back");
        pc = i.is_jump() ? i.target : i.next();
    }
    // A second pass with a fresh Names: a forward branch can be placed only once the whole path is
    // known, and numbering restarts at 0 for this loop.
    Names names;
    for (const Insn *i : insns)
        loop.lines.push_back(line(names, *i, loop));
    return success(std::move(loop));
}

// Picks the loop that loaded the most elements in total: 1000 iterations of 8 elements beat 5000
// of 1. On a tie the earlier entry in run.loops stays.
Result<uint64_t> timed_loop_head(const Run &run)
{
    const Run::Loop *best = nullptr;
    for (const auto &l : run.loops)
        if (!best || l.iterations * l.elements_per_iteration > best->iterations * best->elements_per_iteration)
            best = &l;
    if (!best || best->elements_per_iteration == 0)
        return failure<uint64_t>("no loop between the clock readings loads the array");
    return success(best->head);
}

// Decodes the function from start to end, collects backward branches as candidate loops, drops
// those loop_at cannot follow, and returns the head of the longest innermost one.
Result<uint64_t> function_loop_head(const Program &program, const std::string &name)
{
    const Symbol *f = program.elf().defined(name);
    if (!f || f->type != STT_FUNC || f->size == 0)
        return failure<uint64_t>("no function " + name + " with a size in the symbol table");
    struct Back {
        uint64_t head, branch;
        size_t length;
    };
    std::vector<Back> loops;
    size_t count = 0;
    std::map<uint64_t, size_t> index; // address -> instruction number
    for (uint64_t pc = f->value; pc < f->value + f->size;) {
        auto r = program.at(pc);
        if (!r.ok())
            return failure<uint64_t>(name + ": " + r.error);
        const Insn &i = *r.value;
        index[pc] = count++;
        // The target must be an instruction already decoded, so a branch into the middle of one is
        // not taken for a loop. The length includes both ends: a branch numbered 9 to instruction
        // 4 gives 10 - 4 = 6.
        if ((i.is_jump() || i.is_conditional()) && i.relative && i.target >= f->value && i.target <= pc &&
            index.count(i.target))
            loops.push_back({i.target, pc, count - index[i.target]});
        pc = i.next();
    }
    // A jump back that never comes round again (a shared tail placed after
    // the code that jumps to it) is no loop.
    loops.erase(std::remove_if(loops.begin(), loops.end(), [&](const Back &l) { return !loop_at(program, l.head).ok(); }),
                loops.end());
    const Back *best = nullptr;
    for (const Back &l : loops) {
        // A loop is dropped if another candidate's range lies within its own. Of two branches back
        // to one head, the nearer one therefore remains.
        bool innermost = true;
        for (const Back &o : loops)
            innermost = innermost && (&o == &l || !(o.head >= l.head && o.branch <= l.branch));
        if (innermost && (!best || l.length > best->length))
            best = &l;
    }
    if (!best)
        return failure<uint64_t>(name + " has no loop");
    return success(best->head);
}

// An empty function name selects the timed loop, which needs the program to be run; otherwise the
// symbol table and the code suffice. Returns 0 on success, or 2 after one message on err.
int print_loop(std::FILE *out, std::FILE *err, const std::string &binary, const std::string &function)
{
    auto cannot = [&](const std::string &why) {
        fprintf(err, "test_sum_check: %s: %s\n", binary.c_str(), why.c_str());
        return 2;
    };
    auto program = Program::load(binary);
    if (!program.ok())
        return cannot(program.error);
    Result<uint64_t> head;
    if (function.empty()) {
        auto ran = run_timed_region(program.value);
        if (!ran.ok())
            return cannot(ran.error);
        if (!ran.value.started)
            return cannot("main never reaches a clock() reading: no timed region");
        head = timed_loop_head(ran.value);
    } else {
        head = function_loop_head(program.value, function);
    }
    if (!head.ok())
        return cannot(head.error);
    auto loop = loop_at(program.value, head.value);
    if (!loop.ok())
        return cannot(loop.error);
    // Reached only when the whole loop was rendered, so a failure leaves nothing on out.
    for (const auto &l : loop.value.lines)
        fprintf(out, "%s\n", l.c_str());
    return 0;
}

} // namespace sumcheck
