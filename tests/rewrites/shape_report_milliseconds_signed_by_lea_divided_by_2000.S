// kinds: NotTheReport
// The same lea of the quotient and the sign's bit, with the quotient
// shifted one place further: the difference divided by 2000, half the
// milliseconds printed.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    SHAPE_LOOP
    movsd %xmm0, (%rsp)
    call clock@PLT
    sub %r15, %rax
    movabs $0x20c49ba5e353f7cf, %rcx
    imul %rcx
    mov %rdx, %rax
    shr $63, %rax
    shr $8, %rdx
    lea (%rdx,%rax), %esi
SHAPE_REPORT
