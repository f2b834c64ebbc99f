// kinds:
// Unrolled by four as -funroll-loops does: the count's remainder picks
// where to jump into a run of straight copies of the step, before the loop.
#include "shape.h"
#define STEP movsd (%rsi), %xmm1; addsd %xmm1, %xmm1; addsd %xmm1, %xmm0; add $8, %rsi
SHAPE_START
    call clock@PLT
    mov %rax, %r15
    lea array(%rip), %rsi
    lea 80000000(%rsi), %rdi
    pxor %xmm0, %xmm0
    mov $10000000, %edx
    and $3, %edx
    cmp $2, %edx
    ja 0f
    je 2f
    cmp $1, %edx
    je 1f
    jmp 3f
0:  STEP
2:  STEP
1:  STEP
3:  cmp %rdi, %rsi
    je 4f
5:  STEP
    STEP
    STEP
    STEP
    cmp %rdi, %rsi
    jne 5b
4:  movsd %xmm0, (%rsp)
    call clock@PLT
SHAPE_END
