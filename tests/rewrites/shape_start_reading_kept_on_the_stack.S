// kinds:
// The start reading kept on the stack across the kernel's call and the sum
// stored after it: the spills a sound build needs.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, 8(%rsp)
    SHAPE_CALL
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
