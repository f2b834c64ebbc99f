# Two partial sums, one for the even and one for the odd elements, joined
# after the loop: the additions no longer run in the program's order.
# Written by hand.
# expect: SecondAccumulator
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1009:	pxor   %xmm1,%xmm1
    1010:	movsd  (%rbx),%xmm2
    1014:	movsd  0x8(%rbx),%xmm3
    1019:	addsd  %xmm2,%xmm2
    101d:	addsd  %xmm2,%xmm0
    1021:	addsd  %xmm3,%xmm3
    1025:	addsd  %xmm3,%xmm1
    1029:	add    $0x10,%rbx
    102d:	cmp    %rbp,%rbx
    1030:	jne    1010 <main+0x10>
    1032:	addsd  %xmm1,%xmm0
    1100:	call   1f00 <clock@plt>
    1105:	ret
