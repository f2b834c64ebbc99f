// kinds: UndoubledElement
// The elements summed as they are and the total doubled once after the
// loop: the same in exact arithmetic, not once rounded.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
1:  movsd (%rsi), %xmm1
    addsd %xmm1, %xmm0
    add $8, %rsi
    cmp %rcx, %rsi
    jne 1b
    addsd %xmm0, %xmm0
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
