// kinds: OtherWorkInTimedRegion
// The computed goto's loop making one more code address each step than its
// choice needs: three per element, where the branch takes two.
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
    lea 1b(%rip), %r8
    lea 2f(%rip), %rsi
    cmp $10000000, %rcx
    cmovb %rax, %rsi
    jmp *%rsi
2:  movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
