// kinds: ClockReadings
// The start reading copied into %rdi, its low byte then overwritten
// through %dil before the second reading, and kept in %rbx and %r14: no register or
// slot holds the start reading any more.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r14
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    mov %r14, %rdi
    movb $1, %dil
    mov %rdi, %rbx
    mov %rbx, %r14
    call clock@PLT
SHAPE_END
