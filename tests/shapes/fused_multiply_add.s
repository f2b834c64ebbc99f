# The doubling fused into the addition: vfmadd231sd adds element times a
# register, so no term is rounded on its own before it is added.
# Written by hand.
# expect: FusedMultiplyAdd
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	vxorpd %xmm0,%xmm0,%xmm0
    1010:	vmovsd (%rbx),%xmm2
    1014:	vfmadd231sd %xmm1,%xmm2,%xmm0
    1019:	add    $0x8,%rbx
    101d:	cmp    %rbp,%rbx
    1020:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
