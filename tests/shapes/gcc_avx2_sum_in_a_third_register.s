# g++ for AVX2: four elements doubled at once, each lane added in order; the
# chain passes through %xmm2 and %xmm1 and ends each turn in %xmm3.
# Written by hand.
# expect: sound
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	vxorpd %xmm3,%xmm3,%xmm3
    1010:	vmovapd 0x0(%r13),%ymm5
    1016:	add    $0x20,%r13
    101a:	vaddpd %ymm5,%ymm5,%ymm0
    101e:	vaddsd %xmm3,%xmm0,%xmm2
    1022:	vunpckhpd %xmm0,%xmm0,%xmm1
    1026:	vextractf128 $0x1,%ymm0,%xmm0
    102c:	vaddsd %xmm2,%xmm1,%xmm1
    1030:	vaddsd %xmm0,%xmm1,%xmm1
    1034:	vunpckhpd %xmm0,%xmm0,%xmm0
    1038:	vaddsd %xmm0,%xmm1,%xmm3
    103c:	cmp    %r12,%r13
    103f:	jne    1010 <main+0x10>
    1100:	call   1f00 <clock@plt>
    1105:	ret
