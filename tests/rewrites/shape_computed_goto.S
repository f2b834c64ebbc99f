// kinds:
// A computed goto's loop as clang makes it: the loop's label kept in %rax,
// the exit's address made each step and the two chosen between by cmovb on
// the bound's compare, then a jump through the register.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rdx
    xorpd %xmm0, %xmm0
    xor %ecx, %ecx
    lea 1f(%rip), %rax
1:  movsd (%rdx), %xmm1
    addsd %xmm1, %xmm1
    addsd %xmm1, %xmm0
    inc %rcx
    add $8, %rdx
    lea 2f(%rip), %rsi
    cmp $10000000, %rcx
    cmovb %rax, %rsi
    jmp *%rsi
2:  movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
