# The chain hand-unrolled by four with one accumulator: acc += x[i] + x[i]; ... acc += x[i+3] + x[i+3];
# then a remainder loop. g++ 12 -O2 -march=haswell -mtune=generic, kernel out of line.
# expect: sound
0000000000001080 <main>:
    1080:	push   %rbp
    1081:	push   %rbx
    1082:	sub    $0x8,%rsp
    1086:	call   1240 <_Z22random_array_10millionv>
    108b:	mov    %rax,%rbp
    108e:	call   1030 <clock@plt>
    1093:	mov    %rbp,%rsi
    1096:	mov    $0x989680,%edi
    109b:	mov    %rax,%rbx
    109e:	call   1290 <_Z4sum2mPKd>
    10a3:	vmovq  %xmm0,%rbp
    10a8:	call   1030 <clock@plt>
    10ad:	cmp    $0xffffffffffffffff,%rbx
    10b1:	je     1120 <main+0xa0>
    10b3:	mov    %rax,%rdx
    10b6:	cmp    $0xffffffffffffffff,%rax
    10ba:	je     1120 <main+0xa0>
    10bc:	sub    %rbx,%rax
    10bf:	cmp    %rdx,%rbx
    10c2:	jg     1120 <main+0xa0>
    10c4:	movabs $0x1f3ffffffff,%rdx
    10ce:	cmp    %rax,%rdx
    10d1:	jb     1120 <main+0xa0>
    10d3:	xor    %edx,%edx
    10d5:	mov    $0x3e8,%ecx
    10da:	lea    0xf27(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    10e1:	div    %rcx
    10e4:	vmovq  %rbp,%xmm1
    10e9:	vdivsd 0xf47(%rip),%xmm1,%xmm0        # 2038 <_IO_stdin_used+0x38>
    10f1:	mov    %eax,%esi
    10f3:	mov    $0x1,%eax
    10f8:	call   1050 <printf@plt>
    10fd:	test   %eax,%eax
    10ff:	js     1120 <main+0xa0>
    1101:	mov    0x2f38(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    1108:	call   1040 <fclose@plt>
    110d:	test   %eax,%eax
    110f:	setne  %al
    1112:	movzbl %al,%eax
    1115:	jmp    1125 <main+0xa5>
    1117:	nopw   0x0(%rax,%rax,1)
    1120:	mov    $0x1,%eax
    1125:	add    $0x8,%rsp
    1129:	pop    %rbx
    112a:	pop    %rbp
    112b:	ret
    112c:	nopl   0x0(%rax)

0000000000001290 <_Z4sum2mPKd>:
    1290:	cmp    $0x3,%rdi
    1294:	jbe    1318 <_Z4sum2mPKd+0x88>
    129a:	lea    -0x4(%rdi),%r8
    129e:	xor    %eax,%eax
    12a0:	vxorpd %xmm0,%xmm0,%xmm0
    12a4:	mov    %r8,%rcx
    12a7:	shr    $0x2,%rcx
    12ab:	add    $0x1,%rcx
    12af:	nop
    12b0:	mov    %rax,%rdx
    12b3:	add    $0x1,%rax
    12b7:	shl    $0x5,%rdx
    12bb:	vmovupd (%rsi,%rdx,1),%ymm1
    12c0:	vaddpd %ymm1,%ymm1,%ymm1
    12c4:	vaddsd %xmm1,%xmm0,%xmm0
    12c8:	vunpckhpd %xmm1,%xmm1,%xmm2
    12cc:	vextractf128 $0x1,%ymm1,%xmm1
    12d2:	vaddsd %xmm0,%xmm2,%xmm2
    12d6:	vaddsd %xmm2,%xmm1,%xmm0
    12da:	vunpckhpd %xmm1,%xmm1,%xmm1
    12de:	vaddsd %xmm1,%xmm0,%xmm0
    12e2:	cmp    %rcx,%rax
    12e5:	jb     12b0 <_Z4sum2mPKd+0x20>
    12e7:	and    $0xfffffffffffffffc,%r8
    12eb:	lea    0x4(%r8),%rax
    12ef:	vzeroupper
    12f2:	cmp    %rdi,%rax
    12f5:	jae    1314 <_Z4sum2mPKd+0x84>
    12f7:	lea    (%rsi,%rax,8),%rax
    12fb:	lea    (%rsi,%rdi,8),%rdx
    12ff:	vmovsd (%rax),%xmm1
    1303:	add    $0x8,%rax
    1307:	vaddsd %xmm1,%xmm1,%xmm1
    130b:	vaddsd %xmm1,%xmm0,%xmm0
    130f:	cmp    %rax,%rdx
    1312:	jne    12ff <_Z4sum2mPKd+0x6f>
    1314:	ret
    1315:	nopl   (%rax)
    1318:	xor    %eax,%eax
    131a:	vxorpd %xmm0,%xmm0,%xmm0
    131e:	jmp    12f2 <_Z4sum2mPKd+0x62>
