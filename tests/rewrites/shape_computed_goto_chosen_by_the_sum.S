// kinds: NotUnderstood OtherWorkInTimedRegion
// A computed goto whose choice is the sum's compare with the element, which
// could end the pass at any element: the sum goes into other work, and the
// jump's target, chosen by flags the machine does not know, is no address
// it can follow.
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
    ucomisd %xmm1, %xmm0
    cmova %rax, %rsi
    jmp *%rsi
2:  movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
