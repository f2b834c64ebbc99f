# floats loaded, doubled and summed with addss.
# Written by hand.
# expect: SinglePrecision
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1010:	movss  (%rbx),%xmm1
    1014:	addss  %xmm1,%xmm1
    1018:	addss  %xmm1,%xmm0
    101c:	add    $0x4,%rbx
    1020:	cmp    %rbp,%rbx
    1023:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
