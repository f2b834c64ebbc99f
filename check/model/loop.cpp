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
    char b[32];
    snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

// Registers named by the values they hold, as the processor renames them:
// a value read before the iteration writes it is an input (in0, in1, ... in
// the order first read), and every value written is named by the
// instruction that wrote it (%3: the fourth instruction's). Two compilers'
// loops that reuse registers in another order, or use other ones, read
// alike; what flows where does not change.
class Values {
public:
    static bool tracked(ZydisRegister r)
    {
        switch (ZydisRegisterGetClass(r)) {
        case ZYDIS_REGCLASS_GPR8:
        case ZYDIS_REGCLASS_GPR16:
        case ZYDIS_REGCLASS_GPR32:
        case ZYDIS_REGCLASS_GPR64:
        case ZYDIS_REGCLASS_XMM:
        case ZYDIS_REGCLASS_YMM:
        case ZYDIS_REGCLASS_ZMM:
        case ZYDIS_REGCLASS_MASK: return true;
        default: return false;
        }
    }
    std::string read(ZydisRegister r)
    {
        ZydisRegister full = full_register(r);
        auto it = now_.find(full);
        if (it == now_.end()) {
            it = now_.emplace(full, "in" + std::to_string(inputs_.size())).first;
            inputs_.push_back(full);
        }
        return it->second;
    }
    std::string write(ZydisRegister r, const std::string &value) { return now_[full_register(r)] = value; }
    // What each input's register holds when the iteration branches back.
    std::string carried() const
    {
        std::string s = "carried";
        for (size_t k = 0; k < inputs_.size(); ++k)
            s += (k ? ", in" : " in") + std::to_string(k) + "=" + now_.at(inputs_[k]);
        return s;
    }

private:
    std::map<ZydisRegister, std::string> now_;
    std::vector<ZydisRegister> inputs_;
};

std::string kind(ZydisRegister r, uint16_t width)
{
    switch (ZydisRegisterGetClass(r)) {
    case ZYDIS_REGCLASS_XMM:
    case ZYDIS_REGCLASS_YMM:
    case ZYDIS_REGCLASS_ZMM: return "v" + std::to_string(width);
    case ZYDIS_REGCLASS_MASK: return "k" + std::to_string(width);
    default: return "r" + std::to_string(width);
    }
}

// Within a segment the program is loaded with, its zero-filled part too.
bool loaded(const Elf &elf, uint64_t addr)
{
    for (const auto &seg : elf.segments)
        if (seg.type == PT_LOAD && addr >= seg.vaddr && addr - seg.vaddr < seg.memsz)
            return true;
    return false;
}

std::string memory(Values &values, const Operand &op, const Elf &elf)
{
    std::string s = (op.mem.address_only ? "a" : "m") + std::to_string(op.width) + "[";
    const bool rip = op.mem.base == ZYDIS_REGISTER_RIP;
    if (op.mem.segment == ZYDIS_REGISTER_FS || op.mem.segment == ZYDIS_REGISTER_GS)
        s += std::string(ZydisRegisterGetString(op.mem.segment)) + ":";
    std::string parts;
    if (op.mem.base != ZYDIS_REGISTER_NONE && !rip)
        parts += values.read(op.mem.base);
    if (op.mem.index != ZYDIS_REGISTER_NONE)
        parts += (parts.empty() ? "" : "+") + values.read(op.mem.index) + "*" + std::to_string(op.mem.scale);
    // Without a base the displacement is where the data lies: a build's own
    // address, as a RIP-relative one is; so is one that falls in the file's
    // loaded data, where a build linked at a fixed address adds an index to
    // the array's address.
    const uint64_t disp = static_cast<uint64_t>(op.mem.disp);
    if (rip || op.mem.base == ZYDIS_REGISTER_NONE || (op.mem.disp >= 4096 && loaded(elf, disp)))
        parts += (parts.empty() ? "" : "+") + std::string("addr");
    else if (op.mem.disp)
        parts += (op.mem.disp < 0 ? "-" : "+") + hex(op.mem.disp < 0 ? -static_cast<uint64_t>(op.mem.disp) : op.mem.disp);
    return s + parts + "]";
}

std::string line(Values &values, const Insn &i, size_t number, const LoopCode &loop, bool equality, const Elf &elf)
{
    std::string s = ZydisMnemonicGetString(i.mnemonic);
    // Every value is read before any is written, as the instruction does.
    std::vector<std::string> text(i.operands.size());
    for (size_t k = 0; k < i.operands.size(); ++k) {
        const Operand &op = i.operands[k];
        switch (op.kind) {
        case Operand::Kind::Register:
            if (Values::tracked(op.reg))
                text[k] = kind(op.reg, op.width) + " " + (op.reads() ? values.read(op.reg) : "");
            else
                text[k] = ZydisRegisterGetString(op.reg);
            break;
        case Operand::Kind::Memory: text[k] = memory(values, op, elf); break;
        case Operand::Kind::Immediate:
            if (i.relative) {
                auto at = std::find(loop.path.begin(), loop.path.end(), i.target);
                text[k] = at == loop.path.end() ? "out" : "loop+" + std::to_string(at - loop.path.begin());
            } else {
                text[k] = "$" + hex(op.imm);
            }
            break;
        case Operand::Kind::Pointer: text[k] = "addr"; break;
        }
    }
    std::string mask = i.mask != ZYDIS_REGISTER_NONE && i.mask != ZYDIS_REGISTER_K0 ? values.read(i.mask) : "";
    size_t written = 0;
    for (size_t k = 0; k < i.operands.size(); ++k) {
        const Operand &op = i.operands[k];
        if (op.kind == Operand::Kind::Register && Values::tracked(op.reg) && op.writes()) {
            std::string v = "%" + std::to_string(number) + (written++ ? "." + std::to_string(written - 1) : "");
            text[k] += (op.reads() ? ">" : "") + values.write(op.reg, v);
        }
    }
    // Every operand but the flags and the instruction pointer, implicit ones
    // too: the short form of `cmp rax, imm` names its register in none of
    // its bytes, and is the same comparison as the long form.
    // A comparison that only decides equality reads alike either way round.
    if (i.mnemonic == ZYDIS_MNEMONIC_CMP && equality && text.size() >= 2 && text[1] < text[0])
        std::swap(text[0], text[1]);
    bool first = true;
    for (size_t k = 0; k < i.operands.size(); ++k) {
        const Operand &op = i.operands[k];
        if (op.kind == Operand::Kind::Register && (!Values::tracked(op.reg) || (!op.visible && op.reg == i.mask)))
            continue;
        s += (first ? " " : ", ") + text[k];
        first = false;
    }
    if (!mask.empty())
        s += " {" + mask + "}";
    return s;
}

} // namespace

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
        if ((i.is_jump() || i.is_conditional()) && i.relative && i.target == head)
            break;
        if (i.is_return() || (i.is_jump() && !i.relative))
            return failure<LoopCode>("the loop at " + hex(head) + " leaves at " + hex(pc) + " (" + i.text() +
                                     ") before it branches back");
        pc = i.is_jump() ? i.target : i.next();
    }
    Values values;
    for (size_t k = 0; k < insns.size(); ++k) {
        const bool equality = k + 1 < insns.size() && (insns[k + 1]->mnemonic == ZYDIS_MNEMONIC_JZ ||
                                                        insns[k + 1]->mnemonic == ZYDIS_MNEMONIC_JNZ);
        loop.lines.push_back(line(values, *insns[k], k, loop, equality, program.elf()));
    }
    loop.lines.push_back(values.carried());
    return success(std::move(loop));
}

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

Result<uint64_t> function_loop_head(const Program &program, const std::string &name, int depth);

Result<uint64_t> function_loop_head(const Program &program, const std::string &name)
{
    return function_loop_head(program, name, 0);
}

// A function with no loop of its own may hand the work on: g++ makes a
// clone of sum2 for a constant count and jumps to it.
Result<uint64_t> function_loop_head(const Program &program, const std::string &name, int depth)
{
    const Symbol *f = program.elf().defined(name);
    if (!f || f->type != STT_FUNC || f->size == 0)
        return failure<uint64_t>("no function " + name + " with a size in the symbol table");
    struct Back {
        uint64_t head, branch;
        size_t length;
    };
    std::vector<Back> loops;
    std::vector<uint64_t> onward; // functions it calls or jumps to
    size_t count = 0;
    std::map<uint64_t, size_t> index; // address -> instruction number
    for (uint64_t pc = f->value; pc < f->value + f->size;) {
        auto r = program.at(pc);
        if (!r.ok())
            return failure<uint64_t>(name + ": " + r.error);
        const Insn &i = *r.value;
        index[pc] = count++;
        if ((i.is_jump() || i.is_conditional()) && i.relative && i.target >= f->value && i.target <= pc &&
            index.count(i.target))
            loops.push_back({i.target, pc, count - index[i.target]});
        if ((i.is_jump() || i.is_call()) && i.relative && (i.target < f->value || i.target >= f->value + f->size))
            onward.push_back(i.target);
        pc = i.next();
    }
    // A jump back that never comes round again (a shared tail placed after
    // the code that jumps to it) is no loop.
    loops.erase(std::remove_if(loops.begin(), loops.end(), [&](const Back &l) { return !loop_at(program, l.head).ok(); }),
                loops.end());
    const Back *best = nullptr;
    for (const Back &l : loops) {
        bool innermost = true;
        for (const Back &o : loops)
            innermost = innermost && (&o == &l || !(o.head >= l.head && o.branch <= l.branch));
        if (innermost && (!best || l.length > best->length))
            best = &l;
    }
    if (!best && depth < 2 && onward.size() == 1 && !program.name_at(onward[0]).empty()) {
        auto next = function_loop_head(program, program.name_at(onward[0]), depth + 1);
        if (next.ok())
            return next;
    }
    if (!best)
        return failure<uint64_t>(name + " has no loop");
    return success(best->head);
}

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
    for (const auto &l : loop.value.lines)
        fprintf(out, "%s\n", l.c_str());
    return 0;
}

} // namespace sumcheck
