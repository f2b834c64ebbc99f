// The frame of the hand-made lane cases: a main that fills the array with
// 10,000,000 draws of rand() divided as the program divides them, reads the
// clock, runs the loop body a case gives over the elements at %rax (16 bytes
// per iteration, or what LANE_CASE_BY says) into the sum in %xmm0, keeps the
// sum on the stack, reads the clock again and prints the report: the mean,
// and the readings' difference divided by 1000 as clang divides it.
#define LANE_CASE(...) LANE_CASE_BY(16, __VA_ARGS__)
// STEP must divide 80000000, as the loop ends only when %rax equals %rdx: 16 gives 5,000,000
// passes, while 48 would step over the end. The body must preserve %rax, %rdx and %rbx (the first
// clock reading) and leave its sum in the low lane of %xmm0, the only lane movsd keeps across the
// second clock call, which may clobber vector registers. Two pushes and the 8-byte slot align the
// stack to 16 for calls. Dividing by 1000 is a shift by 3, the high half of a multiply, then a
// shift by 4: 12345 gives 1543, 197, 12.
#define LANE_CASE_BY(STEP, ...)                                            \
    .text;                                                                 \
    .globl main;                                                           \
    .type main, @function;                                                 \
main:                                                                      \
    push %rbx;                                                             \
    push %r12;                                                             \
    sub $8, %rsp;                                                          \
    lea array(%rip), %rbx;                                                 \
    lea 80000000(%rbx), %r12;                                              \
1:  call rand@PLT;                                                         \
    pxor %xmm1, %xmm1;                                                     \
    cvtsi2sd %eax, %xmm1;                                                  \
    divsd divisor(%rip), %xmm1;                                            \
    movsd %xmm1, (%rbx);                                                   \
    add $8, %rbx;                                                          \
    cmp %r12, %rbx;                                                        \
    jne 1b;                                                                \
    call clock@PLT;                                                        \
    mov %rax, %rbx;                                                        \
    lea array(%rip), %rax;                                                 \
    lea 80000000(%rax), %rdx;                                              \
    pxor %xmm0, %xmm0;                                                     \
2:  __VA_ARGS__;                                                           \
    add $STEP, %rax;                                                       \
    cmp %rdx, %rax;                                                        \
    jne 2b;                                                                \
    movsd %xmm0, (%rsp);                                                   \
    call clock@PLT;                                                        \
    sub %rbx, %rax;                                                        \
    shr $3, %rax;                                                          \
    movabs $0x20c49ba5e353f7cf, %rcx;                                      \
    mul %rcx;                                                              \
    shr $4, %rdx;                                                          \
    mov %edx, %esi;                                                        \
    movsd (%rsp), %xmm0;                                                   \
    divsd ten_million(%rip), %xmm0;                                        \
    lea format(%rip), %rdi;                                                \
    mov $1, %eax;                                                          \
    call printf@PLT;                                                       \
    mov stdout@GOTPCREL(%rip), %rax;                                       \
    mov (%rax), %rdi;                                                      \
    call fclose@PLT;                                                       \
    xor %eax, %eax;                                                        \
    add $8, %rsp;                                                          \
    pop %r12;                                                              \
    pop %rbx;                                                              \
    ret;                                                                   \
    .size main, . - main;                                                  \
    .section .rodata;                                                      \
    .align 8;                                                              \
divisor:                                                                   \
    .double 2147483647.0;                                                  \
ten_million:                                                               \
    .double 10000000.0;                                                    \
format:                                                                    \
    .asciz "Result: %f | time : %d miliseconds \n";                        \
    .bss;                                                                  \
    .align 32;                                                             \
array:                                                                     \
    .zero 80000000;                                                        \
    .section .note.GNU-stack, "", @progbits
