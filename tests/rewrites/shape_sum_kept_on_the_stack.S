// kinds: SumInMemory
// The sum loaded from the stack and stored back at every step, as an
// unoptimized build does: the figure would time the memory traffic.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
    movsd %xmm0, (%rsp)
1:  movsd (%rsi), %xmm1
    addsd %xmm1, %xmm1
    movsd (%rsp), %xmm0
    addsd %xmm1, %xmm0
    movsd %xmm0, (%rsp)
    add $8, %rsi
    cmp %rcx, %rsi
    jne 1b
    call clock@PLT
SHAPE_END
