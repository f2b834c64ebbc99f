// kinds: OtherWorkInTimedRegion
// rdtsc beside the kernel's call: work that no pass of the kernel does.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    rdtsc
    SHAPE_CALL
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
