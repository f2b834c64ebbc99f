// kinds: ClockReadings
// The start reading lost to a one-operand imul, which writes %rdx:%rax
// though its only operand is %rdi: what is then kept is not the reading.
#include "shape.h"
SHAPE_KERNEL
SHAPE_START
    call clock@PLT
    mov $10000000, %edi
    imul %rdi
    mov %rax, 8(%rsp)
    SHAPE_CALL
    movsd %xmm0, 16(%rsp)
    call clock@PLT
SHAPE_END
