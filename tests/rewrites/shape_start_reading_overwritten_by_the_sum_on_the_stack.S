// kinds: ClockReadings
// The start reading kept in a stack slot, and the sum then kept in the same
// slot before the second reading: what is left of the start is the sum's bits.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, 8(%rsp)
    SHAPE_LOOP
    movsd %xmm0, 8(%rsp)
    call clock@PLT
SHAPE_END
