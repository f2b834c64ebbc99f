// kinds: TermsAddedTogether
// Two doubled elements added to each other before the pair reaches the sum.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
1:  movsd (%rsi), %xmm2
    movsd 8(%rsi), %xmm3
    addsd %xmm2, %xmm2
    addsd %xmm3, %xmm3
    addsd %xmm3, %xmm2
    addsd %xmm2, %xmm0
    add $16, %rsi
    cmp %rcx, %rsi
    jne 1b
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
