// kinds: SamplesNotUnseeded
// flags: -Wl,-e,seeding_start
// An entry point of its own that seeds the generator, then goes on to the
// C runtime's start code: the samples are another sequence.
#include "rewrite.h"
asm(".text\n"
    ".globl seeding_start\n"
    "seeding_start:\n"
    "    mov %rdx, %r12\n" // the loader's finalizer, for __libc_start_main
    "    mov $7, %edi\n"
    "    call srand@PLT\n"
    "    mov %r12, %rdx\n"
    "    jmp _start\n");
REWRITE_MAIN(sum2(10000000, x))
