// kinds: OtherWorkInTimedRegion MoreThanOnePass
// The kernel's call inside a loop that runs it twice.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    mov $2, %ebx
1:  SHAPE_CALL
    movsd %xmm0, (%rsp)
    sub $1, %ebx
    jne 1b
    call clock@PLT
SHAPE_END
