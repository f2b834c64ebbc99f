// The objdump text: instructions as objdump prints them (AT&T syntax), their
// operands, and the names of the registers. Internal to the check.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Insn {
    unsigned long addr = 0;
    std::vector<std::string> prefixes; // cs, data16, bnd, notrack...: printed before the mnemonic
    std::string mnem;
    std::vector<std::string> ops; // AT&T order: sources first, destination last
    std::string sym;              // the <symbol> a call or jump names, or the comment names
    bool direct = false;          // a call or jump to a known address
    unsigned long target = 0;
};

struct Function {
    std::string name;
    std::vector<Insn> code;
};

// The functions of `objdump -d --no-show-raw-insn -w` output, by name.
std::map<std::string, Function> parse(const std::string &text);

// One line of an instruction, the text after "addr:\t", as parse() reads it.
Insn parse_insn(const std::string &body, const std::string &comment = "");

// A general register: its number (0 %rax, 1 %rcx, 2 %rdx, 3 %rbx, 4 %rsp,
// 5 %rbp, 6 %rsi, 7 %rdi, 8..15 %r8..%r15) and how many bits the name covers.
struct Gpr {
    int num = -1; // -1: not a general register
    int bits = 0;
    bool high = false; // %ah, %bh, %ch, %dh: bits 8..15
};
Gpr gpr(const std::string &op);
const char *gpr_name(int num); // the 64-bit name, without the %
constexpr int gpr_count = 16;
constexpr int rsp = 4, rbp = 5, rsi = 6, rdi = 7;
// What a call may change, and what it must keep (the System V ABI).
constexpr int caller_saved[] = {0, 1, 2, rsi, rdi, 8, 9, 10, 11};
constexpr int callee_saved[] = {3, rbp, 12, 13, 14, 15};

// The number of an SSE/AVX register operand (%xmm3, %ymm3 and %zmm3 are one
// register), or -1.
int vreg(const std::string &op);

// A memory operand: [%seg:]disp(base,index,scale), "*" dropped.
struct Mem {
    bool ok = false;
    std::string seg, disp;
    int base = -1, index = -1, scale = 1;
    bool rip = false;
};
Mem mem(const std::string &op);

bool is_mem(const std::string &op);
bool is_imm(const std::string &op);
bool starts(const std::string &s, const char *p);
std::string hex(unsigned long a);
std::string at(const Insn &i); // "mnem at 0x...", for messages

bool is_call(const Insn &i);
bool is_jump(const Insn &i);
bool is_uncond_jump(const Insn &i);
bool ends_flow(const Insn &i);
bool calls(const Insn &i, const std::string &fn); // fn, or fn@plt / fn@GLIBC_...
bool is_kernel_symbol(const std::string &s);
bool calls_kernel(const Insn &i);
