# An integer hash computed in the kernel's loop, beside the sum: h = (h ^ i) * 0x9E3779B97F4A7C15; h ^= h >> 29; kept alive by an empty asm.
# g++ 12 -O2, kernel out of line. The chain is exact, but xor/imul/shr feed nothing
# but the hash itself: work the clock counts.
# expect: IntegerWork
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
    10a3:	movq   %xmm0,%rbp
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
    10da:	movq   %rbp,%xmm0
    10df:	divsd  0xf51(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    10e7:	div    %rcx
    10ea:	lea    0xf17(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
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
    1290:	test   %rdi,%rdi
    1293:	je     12e0 <_Z4sum2mPKd+0x50>
    1295:	xor    %edx,%edx
    1297:	xor    %eax,%eax
    1299:	pxor   %xmm1,%xmm1
    129d:	movabs $0x9e3779b97f4a7c15,%r8
    12a7:	nopw   0x0(%rax,%rax,1)
    12b0:	xor    %rdx,%rax
    12b3:	movsd  (%rsi,%rdx,8),%xmm0
    12b8:	imul   %r8,%rax
    12bc:	addsd  %xmm0,%xmm0
    12c0:	mov    %rax,%rcx
    12c3:	shr    $0x1d,%rcx
    12c7:	addsd  %xmm0,%xmm1
    12cb:	xor    %rcx,%rax
    12ce:	add    $0x1,%rdx
    12d2:	cmp    %rdx,%rdi
    12d5:	jne    12b0 <_Z4sum2mPKd+0x20>
    12d7:	movapd %xmm1,%xmm0
    12db:	ret
    12dc:	nopl   0x0(%rax)
    12e0:	pxor   %xmm1,%xmm1
    12e4:	movapd %xmm1,%xmm0
    12e8:	ret
