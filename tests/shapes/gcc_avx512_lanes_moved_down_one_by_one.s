# g++ for AVX-512 targets doubles eight elements at once and moves each
# lane down with valignq and vextractf64x2 before adding it on its own.
# Written by hand.
# expect: sound
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	vxorpd %xmm4,%xmm4,%xmm4
    1010:	vmovapd 0x0(%r13),%zmm6
    1017:	add    $0x40,%r13
    101b:	vaddpd %zmm6,%zmm6,%zmm1
    1021:	valignq $0x3,%ymm1,%ymm1,%ymm2
    1028:	vaddsd %xmm4,%xmm1,%xmm3
    102c:	vunpckhpd %xmm1,%xmm1,%xmm0
    1030:	vaddsd %xmm3,%xmm0,%xmm0
    1034:	vextractf64x2 $0x1,%ymm1,%xmm3
    103b:	vextractf64x4 $0x1,%zmm1,%ymm1
    1042:	vaddsd %xmm3,%xmm0,%xmm0
    1046:	vaddsd %xmm2,%xmm0,%xmm0
    104a:	vunpckhpd %xmm1,%xmm1,%xmm2
    104e:	vaddsd %xmm1,%xmm0,%xmm0
    1052:	vaddsd %xmm2,%xmm0,%xmm0
    1056:	vextractf64x2 $0x1,%ymm1,%xmm2
    105d:	valignq $0x3,%ymm1,%ymm1,%ymm1
    1064:	vaddsd %xmm2,%xmm0,%xmm0
    1068:	vaddsd %xmm1,%xmm0,%xmm4
    106c:	cmp    %r12,%r13
    106f:	jne    1010 <main+0x10>
    1071:	vmovsd %xmm4,-0x38(%rbp)
    1076:	vzeroupper
    1100:	call   1f00 <clock@plt>
    1105:	ret
