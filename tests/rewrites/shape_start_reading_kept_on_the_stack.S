// kinds:
// The start reading kept on the stack across the kernel's call and the sum
// stored after it: the spills a sound build needs. The milliseconds are
// taken from the reading kept there.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, 8(%rsp)
    SHAPE_CALL
    movsd %xmm0, (%rsp)
    call clock@PLT
    mov 8(%rsp), %r15
SHAPE_END
