# Two doubled elements added to each other before the pair reaches the sum.
# Written by hand.
# expect: TermsAddedTogether
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1010:	movsd  (%rbx),%xmm2
    1014:	movsd  0x8(%rbx),%xmm3
    1019:	addsd  %xmm2,%xmm2
    101d:	addsd  %xmm3,%xmm3
    1021:	addsd  %xmm3,%xmm2
    1025:	addsd  %xmm2,%xmm0
    1029:	add    $0x10,%rbx
    102d:	cmp    %rbp,%rbx
    1030:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
