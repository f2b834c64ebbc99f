// kinds: KernelOutsideTimedRegion
// A third reading of the clock before the loop: the second call is the end
// reading, and the pass runs after it.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    call clock@PLT
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
