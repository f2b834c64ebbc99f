// kinds: FusedMultiplyAdd
// Each element multiplied by 2.0 and added in one rounding by vfmadd231sd:
// not the rounded doubling the program adds.
// flags: -mfma
#include "shape.h"
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rcx
    vxorpd %xmm0, %xmm0, %xmm0
    vmovsd two(%rip), %xmm2
1:  vmovsd (%rsi), %xmm1
    vfmadd231sd %xmm2, %xmm1, %xmm0
    add $8, %rsi
    cmp %rcx, %rsi
    jne 1b
    vmovsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
