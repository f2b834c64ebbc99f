// kinds: ClockReadings
// The start reading copied into %r12, its low byte then overwritten
// through %r12b before the second reading, and kept in %rbx and %r14: no register or
// slot holds the start reading any more.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r14
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    mov %r14, %r12
    movb $1, %r12b
    mov %r12, %rbx
    mov %rbx, %r14
    call clock@PLT
SHAPE_END
