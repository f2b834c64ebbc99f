// kinds: NotUnderstood
// An indirect jump between the readings through a register the program
// does not know: where it goes cannot be followed.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    jmp *%rax
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
