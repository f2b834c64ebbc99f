// kinds: NotUnderstood
// The element's index is a 32-bit counter kept in a 64-bit register, cut
// back to its low half by a 32-bit move after each step, from 5,000,000
// below 2^32, with the array's address moved down to match and the bound
// 10,000,000 above the start: halfway through the counter wraps to 0, the
// loads leave the array for an address 32 GB below it, and the bound is
// never met.
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rbx
    mov $0xffb3b4c0, %ecx
    mov %rcx, %rax
    shl $3, %rax
    sub %rax, %rbx
    lea 10000000(%rcx), %rsi
    pxor %xmm0, %xmm0
1:  movsd (%rbx,%rcx,8), %xmm1
    addsd %xmm1, %xmm1
    addsd %xmm1, %xmm0
    add $1, %rcx
    cmp %rsi, %rcx
    mov %ecx, %ecx
    jne 1b
    movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
