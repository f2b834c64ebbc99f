// kinds:
// The report's milliseconds as clang++ 13 divides a signed difference by
// 1000: the signed high half of the product with the reciprocal shifted
// right logically, not arithmetically, and the sign's bit added by a 32-bit
// lea, whose low half alone is the int printed.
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
    shr $7, %rdx
    lea (%rdx,%rax), %esi
SHAPE_REPORT
