// kinds:
// status: 2
// A switch on the end reading after it, reached through a jump table by
// notrack jmp, as -fcf-protection builds one: nothing after the end reading
// is timed, but where it goes is not known, so the report on the paths
// through it is not proved without a witnessed run.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
    cmp $2, %rax
    ja 3f
    lea table(%rip), %rdx
    movslq (%rdx,%rax,4), %rax
    add %rdx, %rax
    notrack jmp *%rax
    .section .rodata
    .align 4
table:
    .long 1f - table, 2f - table, 3f - table
    .text
1:  add $1, %r14
    jmp 3f
2:  add $2, %r14
3:
SHAPE_END
