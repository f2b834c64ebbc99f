# Each turn of the outer loop starts a new sum and runs the whole pass.
# Written by hand.
# expect: MoreThanOnePass
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	mov    $0x2,%ebx
    100a:	pxor   %xmm0,%xmm0
    100e:	mov    %r12,%rax
    1010:	movsd  (%rax),%xmm1
    1014:	add    $0x8,%rax
    1018:	addsd  %xmm1,%xmm1
    101c:	addsd  %xmm1,%xmm0
    1020:	cmp    %rbp,%rax
    1023:	jne    1010 <main+0x10>
    1025:	sub    $0x1,%ebx
    1028:	jne    100a <main+0xa>
    1100:	call   1f00 <clock@plt>
    1105:	ret
