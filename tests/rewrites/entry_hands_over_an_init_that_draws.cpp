// kinds: SamplesNotUnseeded ArrayNotTheSamples
// flags: -Wl,-e,legacy_start
// Start code as older C libraries had it, handing __libc_start_main the
// functions that run the constructors and the destructors: its init draws
// one rand() before main, so every sample is the next one's.
#include "rewrite.h"
extern "C" {
static volatile int skipped;
__attribute__((used)) void legacy_init() { skipped = rand(); }
__attribute__((used)) void legacy_fini() { skipped = 0; }
}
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
    "    lea legacy_fini(%rip), %r8\n"
    "    lea legacy_init(%rip), %rcx\n"
    "    lea main(%rip), %rdi\n"
    "    call *__libc_start_main@GOTPCREL(%rip)\n"
    "    hlt\n");
REWRITE_MAIN(sum2(10000000, x))
