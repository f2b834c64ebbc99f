// kinds: ClockReadings
// The start reading copied into %rsi, its low byte then overwritten
// through %sil before the second reading, and kept in %rbx and %r14: no register or
// slot holds the start reading any more.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r14
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    mov %r14, %rsi
    movb $1, %sil
    mov %rsi, %rbx
    mov %rbx, %r14
    call clock@PLT
SHAPE_END
