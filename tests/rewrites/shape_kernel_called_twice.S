// kinds: MoreThanOnePass SecondAccumulator
// The kernel called twice between the readings, the two sums added.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    SHAPE_CALL
    movsd %xmm0, 8(%rsp)
    SHAPE_CALL
    addsd 8(%rsp), %xmm0
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
