// The frame of the hand-made cases of what a timed region may hold. SHAPE_START
// is main up to the fill: six callee-saved registers pushed, 24 bytes of
// frame (slots (%rsp), 8(%rsp) and 16(%rsp), calls aligned), and the array
// filled with 10,000,000 draws of rand() divided as the program divides
// them. A case goes on with its own readings and what it times between
// them, the array at `array`, and SHAPE_END, right after the end reading,
// prints the report of the sum in (%rsp) with the time from the start
// reading in %r15 (where a case keeps it elsewhere the machine cannot
// follow the time, and leaves it to the witnessed run), returns and lays
// out the data.
// SHAPE_KERNEL is a kernel out of line, sum2(n in %rdi, x in %rsi) into %xmm0,
// one doubled element added per step.
#define SHAPE_START                                                        \
    .text;                                                                 \
    .globl main;                                                           \
    .type main, @function;                                                 \
main:                                                                      \
    push %rbx;                                                             \
    push %rbp;                                                             \
    push %r12;                                                             \
    push %r13;                                                             \
    push %r14;                                                             \
    push %r15;                                                             \
    sub $24, %rsp;                                                         \
    lea array(%rip), %r12;                                                 \
    lea 80000000(%r12), %r13;                                              \
9:  call rand@PLT;                                                         \
    pxor %xmm1, %xmm1;                                                     \
    cvtsi2sd %eax, %xmm1;                                                  \
    divsd divisor(%rip), %xmm1;                                            \
    movsd %xmm1, (%r12);                                                   \
    add $8, %r12;                                                          \
    cmp %r13, %r12;                                                        \
    jne 9b

#define SHAPE_END                                                          \
    sub %r15, %rax;                                                        \
    xor %edx, %edx;                                                        \
    mov $1000, %ecx;                                                       \
    div %rcx;                                                              \
    mov %eax, %esi;                                                        \
    SHAPE_REPORT

// The report of the sum in (%rsp) with the milliseconds in %esi, main's
// return and the data: SHAPE_END without its milliseconds, for a case that
// computes them its own way.
#define SHAPE_REPORT                                                       \
    movsd (%rsp), %xmm0;                                                   \
    divsd ten_million(%rip), %xmm0;                                        \
    lea format(%rip), %rdi;                                                \
    mov $1, %eax;                                                          \
    call printf@PLT;                                                       \
    mov stdout@GOTPCREL(%rip), %rax;                                       \
    mov (%rax), %rdi;                                                      \
    call fclose@PLT;                                                       \
    xor %eax, %eax;                                                        \
    add $24, %rsp;                                                         \
    pop %r15;                                                              \
    pop %r14;                                                              \
    pop %r13;                                                              \
    pop %r12;                                                              \
    pop %rbp;                                                              \
    pop %rbx;                                                              \
    ret;                                                                   \
    .size main, . - main;                                                  \
    .section .rodata;                                                      \
    .align 8;                                                              \
divisor:                                                                   \
    .double 2147483647.0;                                                  \
two:                                                                       \
    .double 2.0;                                                           \
ten_million:                                                               \
    .double 10000000.0;                                                    \
format:                                                                    \
    .asciz "Result: %f | time : %d miliseconds \n";                        \
    .bss;                                                                  \
    .align 32;                                                             \
array:                                                                     \
    .zero 80000000;                                                        \
sink:                                                                      \
    .zero 8;                                                               \
    .section .note.GNU-stack, "", @progbits

#define SHAPE_KERNEL                                                       \
    .text;                                                                 \
    .type sum2, @function;                                                 \
sum2:                                                                      \
    pxor %xmm0, %xmm0;                                                     \
    test %rdi, %rdi;                                                       \
    je 8f;                                                                 \
    lea (%rsi,%rdi,8), %rax;                                               \
7:  movsd (%rsi), %xmm1;                                                   \
    addsd %xmm1, %xmm1;                                                    \
    addsd %xmm1, %xmm0;                                                    \
    add $8, %rsi;                                                          \
    cmp %rax, %rsi;                                                        \
    jne 7b;                                                                \
8:  ret;                                                                   \
    .size sum2, . - sum2

// The kernel's loop inlined: the array from %rsi (set here), the sum in
// %xmm0, %xmm1 and %rcx its only other registers.
#define SHAPE_LOOP                                                         \
    lea array(%rip), %rsi;                                                 \
    lea 80000000(%rsi), %rcx;                                              \
    pxor %xmm0, %xmm0;                                                     \
6:  movsd (%rsi), %xmm1;                                                   \
    addsd %xmm1, %xmm1;                                                    \
    addsd %xmm1, %xmm0;                                                    \
    add $8, %rsi;                                                          \
    cmp %rcx, %rsi;                                                        \
    jne 6b

// One call of the kernel over the whole array.
#define SHAPE_CALL                                                         \
    mov $10000000, %edi;                                                   \
    lea array(%rip), %rsi;                                                 \
    call sum2
