// kinds:
// Both readings called through clock's GOT slot, as -fno-plt builds them.
#include "shape.h"
SHAPE_START
    call *clock@GOTPCREL(%rip)
    mov %rax, %r15
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call *clock@GOTPCREL(%rip)
SHAPE_END
