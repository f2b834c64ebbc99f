# The elements summed as they are and the total doubled once after the loop:
# the same in exact arithmetic, not once rounded.
# Written by hand.
# expect: UndoubledElement
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1010:	movsd  (%rbx),%xmm2
    1014:	addsd  %xmm2,%xmm0
    1018:	add    $0x8,%rbx
    101c:	cmp    %rbp,%rbx
    1020:	jne    1010 <main+0x10>
    1022:	addsd  %xmm0,%xmm0
    1100:	call   1f00 <clock@plt>
    1105:	ret
