// kinds: OutOfOrder
// Two partial sums, one for the even and one for the odd elements, joined
// after the loop: the additions no longer run in the program's order.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
    pxor %xmm4, %xmm4
1:  movsd (%rsi), %xmm2
    movsd 8(%rsi), %xmm3
    addsd %xmm2, %xmm2
    addsd %xmm2, %xmm0
    addsd %xmm3, %xmm3
    addsd %xmm3, %xmm4
    add $16, %rsi
    cmp %rcx, %rsi
    jne 1b
    addsd %xmm4, %xmm0
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
