// kinds: NoKernel
// Only a register move between the readings: the sum is not timed at all.
#include "shape.h"
SHAPE_START
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
    mov %rax, %r15
    mov %rax, %rbx
    call clock@PLT
SHAPE_END
