// kinds: NotUnderstood
// flags: -Wl,-e,early_start
// An entry point of its own that calls getpid before the C runtime's start
// code: what a call the machine does not know does is not followed.
#include "rewrite.h"
asm(".text\n"
    ".globl early_start\n"
    "early_start:\n"
    "    mov %rdx, %r12\n"
    "    call getpid@PLT\n"
    "    mov %r12, %rdx\n"
    "    jmp _start\n");
REWRITE_MAIN(sum2(10000000, x))
