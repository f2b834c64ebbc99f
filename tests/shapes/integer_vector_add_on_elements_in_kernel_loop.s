# The elements' bits summed as 64-bit integers beside the chain (_mm_add_epi64 on
# _mm_loadu_si128 of x + i, kept alive by an empty asm). g++ 12 -O2, kernel out of line: paddq.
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
    1290:	cmp    $0x1,%rdi
    1294:	jbe    12f0 <_Z4sum2mPKd+0x60>
    1296:	mov    $0x2,%eax
    129b:	pxor   %xmm2,%xmm2
    129f:	pxor   %xmm0,%xmm0
    12a3:	nopl   0x0(%rax,%rax,1)
    12a8:	movsd  -0x10(%rsi,%rax,8),%xmm1
    12ae:	movdqu -0x10(%rsi,%rax,8),%xmm3
    12b4:	addsd  %xmm1,%xmm1
    12b8:	paddq  %xmm3,%xmm2
    12bc:	addsd  %xmm1,%xmm0
    12c0:	movsd  -0x8(%rsi,%rax,8),%xmm1
    12c6:	addsd  %xmm1,%xmm1
    12ca:	addsd  %xmm1,%xmm0
    12ce:	mov    %rax,%rdx
    12d1:	add    $0x2,%rax
    12d5:	cmp    %rax,%rdi
    12d8:	jae    12a8 <_Z4sum2mPKd+0x18>
    12da:	cmp    %rdi,%rdx
    12dd:	jae    12ec <_Z4sum2mPKd+0x5c>
    12df:	movsd  (%rsi,%rdx,8),%xmm1
    12e4:	addsd  %xmm1,%xmm1
    12e8:	addsd  %xmm1,%xmm0
    12ec:	ret
    12ed:	nopl   (%rax)
    12f0:	xor    %edx,%edx
    12f2:	pxor   %xmm0,%xmm0
    12f6:	jmp    12da <_Z4sum2mPKd+0x4a>
