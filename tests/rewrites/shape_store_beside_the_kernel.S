// kinds: StoreInTimedRegion
// A store to a global before the kernel's call.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    movl $1, sink(%rip)
    SHAPE_CALL
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
