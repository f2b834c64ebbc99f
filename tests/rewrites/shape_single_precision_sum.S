// kinds: LoopThatIsNotTheKernel SinglePrecision IntegerWork
// Floats loaded, doubled and summed with addss.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    pxor %xmm0, %xmm0
1:  movss (%rsi), %xmm1
    addss %xmm1, %xmm1
    addss %xmm1, %xmm0
    add $4, %rsi
    cmp %rcx, %rsi
    jne 1b
    movss %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
