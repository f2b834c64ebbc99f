// kinds: CallInTimedRegion
// rand called between the readings, before the kernel: a draw's work
// would be timed with the sum.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    call rand@PLT
    SHAPE_CALL
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
