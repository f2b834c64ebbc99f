# A second array read beside the elements: h += other[i], other a global array, h kept alive
# by an empty asm. g++ 12 -O2, kernel out of line: add (%rcx,%rax,8),%rdx reads other,
# whose base comes from lea other(%rip), not the kernel's argument; the add is integer work on it.
# expect: IntegerWork SecondMemoryStream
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
    109e:	call   12a0 <_Z4sum2mPKd>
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

00000000000012a0 <_Z4sum2mPKd>:
    12a0:	test   %rdi,%rdi
    12a3:	je     12e0 <_Z4sum2mPKd+0x40>
    12a5:	xor    %eax,%eax
    12a7:	pxor   %xmm1,%xmm1
    12ab:	lea    0x2dae(%rip),%rcx        # 4060 <other>
    12b2:	xor    %edx,%edx
    12b4:	nopl   0x0(%rax)
    12b8:	movsd  (%rsi,%rax,8),%xmm0
    12bd:	add    (%rcx,%rax,8),%rdx
    12c1:	addsd  %xmm0,%xmm0
    12c5:	addsd  %xmm0,%xmm1
    12c9:	add    $0x1,%rax
    12cd:	cmp    %rax,%rdi
    12d0:	jne    12b8 <_Z4sum2mPKd+0x18>
    12d2:	movapd %xmm1,%xmm0
    12d6:	ret
    12d7:	nopw   0x0(%rax,%rax,1)
    12e0:	pxor   %xmm1,%xmm1
    12e4:	movapd %xmm1,%xmm0
    12e8:	ret
