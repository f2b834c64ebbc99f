// kinds: OtherWorkInTimedRegion
// Beside the chain, the array read a second time from its end backwards,
// each element loaded for nothing: a second walk of the same array that the
// printed time would include.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    mov %rcx, %rdi
    pxor %xmm0, %xmm0
1:  movsd (%rsi), %xmm1
    sub $8, %rdi
    movsd (%rdi), %xmm5
    addsd %xmm1, %xmm1
    addsd %xmm1, %xmm0
    add $8, %rsi
    cmp %rcx, %rsi
    jne 1b
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
