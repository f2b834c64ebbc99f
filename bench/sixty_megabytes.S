# 60 MB of code that never runs, beside the program's own: a build as large
# as a heavily instrumented or statically linked one.
    .section .text.padding,"ax",@progbits
    .globl padding_that_never_runs
padding_that_never_runs:
    .fill 60000000, 1, 0x90
    ret
    .section .note.GNU-stack,"",@progbits
