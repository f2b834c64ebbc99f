// kinds:
// The kernel out of line, called between the readings, after an endbr64 as
// -fcf-protection puts at a branch target: the start reading kept in %r15
// and the sum on the stack.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    endbr64
    call clock@PLT
    mov %rax, %r15
    SHAPE_CALL
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
