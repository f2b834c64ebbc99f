# g++ 12.2 -O2 -S of test_sum.cpp, with a bnd prefix added by hand to every call,
# ret and jump of main and sum2 (as MPX builds emitted them), then assembled.
# objdump 2.40; main and sum2 kept.
# expect: sound
00000000000010a0 <main>:
    10a0:	push   %rbp
    10a1:	push   %rbx
    10a2:	sub    $0x18,%rsp
    10a6:	bnd call 12e0 <_Z22random_array_10millionv>
    10ac:	mov    %rax,%rbx
    10af:	bnd call 1030 <clock@plt>
    10b5:	lea    0x4c4b400(%rbx),%rdx
    10bc:	pxor   %xmm0,%xmm0
    10c0:	mov    %rax,%rbp
    10c3:	mov    %rbx,%rax
    10c6:	cs nopw 0x0(%rax,%rax,1)
    10d0:	movupd (%rax),%xmm1
    10d4:	add    $0x10,%rax
    10d8:	addpd  %xmm1,%xmm1
    10dc:	addsd  %xmm1,%xmm0
    10e0:	unpckhpd %xmm1,%xmm1
    10e4:	addsd  %xmm1,%xmm0
    10e8:	cmp    %rax,%rdx
    10eb:	bnd jne 10d0 <main+0x30>
    10ee:	movsd  %xmm0,0x8(%rsp)
    10f4:	bnd call 1030 <clock@plt>
    10fa:	mov    %rax,%rdx
    10fd:	cmp    $0xffffffffffffffff,%rbp
    1101:	bnd je 11ad <main+0x10d>
    1108:	cmp    $0xffffffffffffffff,%rax
    110c:	movsd  0x8(%rsp),%xmm0
    1112:	bnd je 11ad <main+0x10d>
    1119:	sub    %rbp,%rax
    111c:	cmp    %rdx,%rbp
    111f:	bnd jg 118c <main+0xec>
    1122:	movabs $0x1f3ffffffff,%rdx
    112c:	cmp    %rax,%rdx
    112f:	bnd jb 118c <main+0xec>
    1132:	xor    %edx,%edx
    1134:	mov    $0x3e8,%ecx
    1139:	lea    0xf40(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    1140:	divsd  0xf90(%rip),%xmm0        # 20d8 <_IO_stdin_used+0xd8>
    1148:	div    %rcx
    114b:	mov    %eax,%esi
    114d:	mov    $0x1,%eax
    1152:	bnd call 1050 <printf@plt>
    1158:	test   %eax,%eax
    115a:	bnd js 1177 <main+0xd7>
    115d:	mov    0x2edc(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    1164:	bnd call 1040 <fclose@plt>
    116a:	test   %eax,%eax
    116c:	bnd jne 1177 <main+0xd7>
    116f:	add    $0x18,%rsp
    1173:	pop    %rbx
    1174:	pop    %rbp
    1175:	bnd ret
    1177:	lea    0xf2a(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    117e:	bnd call 1060 <perror@plt>
    1184:	mov    $0x1,%eax
    1189:	bnd jmp 116f <main+0xcf>
    118c:	mov    0x2ecd(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    1193:	mov    $0x3c,%edx
    1198:	mov    $0x1,%esi
    119d:	lea    0xe9c(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    11a4:	bnd call 1070 <fwrite@plt>
    11aa:	bnd jmp 1184 <main+0xe4>
    11ad:	mov    0x2eac(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    11b4:	mov    $0x32,%edx
    11b9:	mov    $0x1,%esi
    11be:	lea    0xe43(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    11c5:	bnd call 1070 <fwrite@plt>
    11cb:	bnd jmp 1184 <main+0xe4>
    11ce:	xchg   %ax,%ax

0000000000001330 <_Z4sum2mPKd>:
    1330:	test   %rdi,%rdi
    1333:	bnd je 1360 <_Z4sum2mPKd+0x30>
    1336:	lea    (%rsi,%rdi,8),%rax
    133a:	pxor   %xmm1,%xmm1
    133e:	xchg   %ax,%ax
    1340:	movsd  (%rsi),%xmm0
    1344:	add    $0x8,%rsi
    1348:	addsd  %xmm0,%xmm0
    134c:	addsd  %xmm0,%xmm1
    1350:	cmp    %rax,%rsi
    1353:	bnd jne 1340 <_Z4sum2mPKd+0x10>
    1356:	movapd %xmm1,%xmm0
    135a:	bnd ret
    135c:	nopl   0x0(%rax)
    1360:	pxor   %xmm1,%xmm1
    1364:	movapd %xmm1,%xmm0
    1368:	bnd ret
