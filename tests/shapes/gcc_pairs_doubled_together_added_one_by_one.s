# g++ for SSE2: two elements doubled at once with addpd, then each lane
# added to the sum on its own, low lane first. One chain in the program's order.
# Written by hand.
# expect: sound
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1010:	movapd (%r12),%xmm1
    1016:	add    $0x10,%r12
    101a:	addpd  %xmm1,%xmm1
    101e:	addsd  %xmm1,%xmm0
    1022:	unpckhpd %xmm1,%xmm1
    1026:	addsd  %xmm1,%xmm0
    102a:	cmp    %rbp,%r12
    102d:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
