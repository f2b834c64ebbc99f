// kinds: OtherWorkInTimedRegion MoreThanOnePass
// Each turn of an outer loop starts a new sum and runs the whole pass.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    mov $2, %ebx
1:  SHAPE_LOOP
    sub $1, %ebx
    jne 1b
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
