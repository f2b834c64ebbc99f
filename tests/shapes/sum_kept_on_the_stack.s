# The sum loaded from the stack and stored back at every step, as an
# unoptimized build does: the figure would time the memory traffic.
# Written by hand.
# expect: SumInMemory StoreInTimedRegion
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1010:	movsd  (%rbx),%xmm1
    1014:	addsd  %xmm1,%xmm1
    1018:	movsd  -0x8(%rbp),%xmm0
    101d:	addsd  %xmm1,%xmm0
    1021:	movsd  %xmm0,-0x8(%rbp)
    1026:	add    $0x8,%rbx
    102a:	cmp    %rbp,%rbx
    102d:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
