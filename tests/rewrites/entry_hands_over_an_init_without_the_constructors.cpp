// kinds:
// flags: -Wl,-e,legacy_start
// Start code as older C libraries had it, handing __libc_start_main a
// function that runs the constructors: this one runs none, so the
// constructor that would seed the generator never runs, and the build is
// the program.
#include "rewrite.h"
extern "C" {
static volatile int ran;
__attribute__((used)) void legacy_init() { ran = 1; }
}
__attribute__((constructor)) static void seed() { srand(7); }
asm(".text\n"
    ".globl legacy_start\n"
    "legacy_start:\n"
    "    xor %ebp, %ebp\n"
    "    mov %rdx, %r9\n"
    "    pop %rsi\n"
    "    mov %rsp, %rdx\n"
    "    and $-16, %rsp\n"
    "    push %rax\n"
    "    push %rsp\n"
    "    xor %r8d, %r8d\n"
    "    lea legacy_init(%rip), %rcx\n"
    "    lea main(%rip), %rdi\n"
    "    call *__libc_start_main@GOTPCREL(%rip)\n"
    "    hlt\n");
REWRITE_MAIN(sum2(10000000, x))
