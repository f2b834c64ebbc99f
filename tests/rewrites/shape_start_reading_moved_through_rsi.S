// kinds:
// The start reading moved through %rsi and then into %rbx before the loop:
// nothing overwrites it.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %rsi
    mov %rsi, %rbx
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
