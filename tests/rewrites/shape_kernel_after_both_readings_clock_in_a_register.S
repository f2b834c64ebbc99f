// kinds: KernelOutsideTimedRegion
// Both readings made by call *%rbx, clock's address loaded from its GOT
// slot once, and the kernel run after the second.
#include "shape.h"
SHAPE_START
    mov clock@GOTPCREL(%rip), %rbx
    call *%rbx
    mov %rax, %r15
    call *%rbx
    mov %rax, %r14
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
SHAPE_END
