// kinds: ClockReadings
// The start reading copied into %rbp, its low byte then overwritten
// through %bpl before the second reading, and kept in %rbx and %r14: no register or
// slot holds the start reading any more.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r14
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    mov %r14, %rbp
    movb $1, %bpl
    mov %rbp, %rbx
    mov %rbx, %r14
    call clock@PLT
SHAPE_END
