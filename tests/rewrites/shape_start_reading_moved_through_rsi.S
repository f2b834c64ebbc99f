// kinds:
// The start reading moved through %rsi and then into %rbx before the loop:
// nothing overwrites it, and the milliseconds are taken from %rbx.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %rsi
    mov %rsi, %rbx
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
    mov %rbx, %r15
SHAPE_END
