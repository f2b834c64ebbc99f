// kinds:
// The kernel's loop and the calls with the bnd prefix that -fcheck-pointer-bounds
// builds put on branches and calls (0xf2, written as a byte, since not every
// assembler takes the prefix's name): the same branches.
#include "shape.h"
SHAPE_START
    .byte 0xf2
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
1:  movsd (%rsi), %xmm1
    addsd %xmm1, %xmm1
    addsd %xmm1, %xmm0
    add $8, %rsi
    cmp %rcx, %rsi
    .byte 0xf2
    jne 1b
    movsd %xmm0, (%rsp)
    .byte 0xf2
    call clock@PLT
SHAPE_END
