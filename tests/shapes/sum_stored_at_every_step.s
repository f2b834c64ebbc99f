# The sum written out at every step, as to a volatile sink.
# Written by hand.
# expect: StoreInTimedRegion
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1010:	movsd  (%rbx),%xmm1
    1014:	addsd  %xmm1,%xmm1
    1018:	addsd  %xmm1,%xmm0
    101c:	movsd  %xmm0,0x2f00(%rip)
    1024:	add    $0x8,%rbx
    1028:	cmp    %rbp,%rbx
    102b:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
