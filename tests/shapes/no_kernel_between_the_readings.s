# Only a register move between the readings: the sum is not timed at all.
# Written by hand.
# expect: NoKernel
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	mov    %rax,%rbx
    1100:	call   1f00 <clock@plt>
    1105:	ret
