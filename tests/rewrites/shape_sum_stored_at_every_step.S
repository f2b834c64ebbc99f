// kinds: StoreInTimedRegion
// The sum written out to a global at every step, as to a volatile sink.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
1:  movsd (%rsi), %xmm1
    addsd %xmm1, %xmm1
    addsd %xmm1, %xmm0
    movsd %xmm0, sink(%rip)
    add $8, %rsi
    cmp %rcx, %rsi
    jne 1b
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
