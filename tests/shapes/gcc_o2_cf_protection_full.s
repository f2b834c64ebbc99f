# g++ 12.2 -O2 -fcf-protection=full, test_sum.cpp as it is: endbr64 at each
# function entry.
# objdump 2.40; main and sum2 kept.
# expect: sound
00000000000010a0 <main>:
    10a0:	endbr64
    10a4:	push   %rbp
    10a5:	push   %rbx
    10a6:	sub    $0x18,%rsp
    10aa:	call   12e0 <_Z22random_array_10millionv>
    10af:	mov    %rax,%rbx
    10b2:	call   1030 <clock@plt>
    10b7:	lea    0x4c4b400(%rbx),%rdx
    10be:	pxor   %xmm0,%xmm0
    10c2:	mov    %rax,%rbp
    10c5:	mov    %rbx,%rax
    10c8:	nopl   0x0(%rax,%rax,1)
    10d0:	movupd (%rax),%xmm1
    10d4:	add    $0x10,%rax
    10d8:	addpd  %xmm1,%xmm1
    10dc:	addsd  %xmm1,%xmm0
    10e0:	unpckhpd %xmm1,%xmm1
    10e4:	addsd  %xmm1,%xmm0
    10e8:	cmp    %rax,%rdx
    10eb:	jne    10d0 <main+0x30>
    10ed:	movsd  %xmm0,0x8(%rsp)
    10f3:	call   1030 <clock@plt>
    10f8:	mov    %rax,%rdx
    10fb:	cmp    $0xffffffffffffffff,%rbp
    10ff:	je     119e <main+0xfe>
    1105:	cmp    $0xffffffffffffffff,%rax
    1109:	movsd  0x8(%rsp),%xmm0
    110f:	je     119e <main+0xfe>
    1115:	sub    %rbp,%rax
    1118:	cmp    %rdx,%rbp
    111b:	jg     117f <main+0xdf>
    111d:	movabs $0x1f3ffffffff,%rdx
    1127:	cmp    %rax,%rdx
    112a:	jb     117f <main+0xdf>
    112c:	xor    %edx,%edx
    112e:	mov    $0x3e8,%ecx
    1133:	lea    0xf46(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    113a:	divsd  0xf96(%rip),%xmm0        # 20d8 <_IO_stdin_used+0xd8>
    1142:	div    %rcx
    1145:	mov    %eax,%esi
    1147:	mov    $0x1,%eax
    114c:	call   1050 <printf@plt>
    1151:	test   %eax,%eax
    1153:	js     116c <main+0xcc>
    1155:	mov    0x2ee4(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    115c:	call   1040 <fclose@plt>
    1161:	test   %eax,%eax
    1163:	jne    116c <main+0xcc>
    1165:	add    $0x18,%rsp
    1169:	pop    %rbx
    116a:	pop    %rbp
    116b:	ret
    116c:	lea    0xf35(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    1173:	call   1060 <perror@plt>
    1178:	mov    $0x1,%eax
    117d:	jmp    1165 <main+0xc5>
    117f:	mov    0x2eda(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    1186:	mov    $0x3c,%edx
    118b:	mov    $0x1,%esi
    1190:	lea    0xea9(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    1197:	call   1070 <fwrite@plt>
    119c:	jmp    1178 <main+0xd8>
    119e:	mov    0x2ebb(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    11a5:	mov    $0x32,%edx
    11aa:	mov    $0x1,%esi
    11af:	lea    0xe52(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    11b6:	call   1070 <fwrite@plt>
    11bb:	jmp    1178 <main+0xd8>
    11bd:	nopl   (%rax)

0000000000001330 <_Z4sum2mPKd>:
    1330:	endbr64
    1334:	test   %rdi,%rdi
    1337:	je     1368 <_Z4sum2mPKd+0x38>
    1339:	lea    (%rsi,%rdi,8),%rax
    133d:	pxor   %xmm1,%xmm1
    1341:	nopl   0x0(%rax)
    1348:	movsd  (%rsi),%xmm0
    134c:	add    $0x8,%rsi
    1350:	addsd  %xmm0,%xmm0
    1354:	addsd  %xmm0,%xmm1
    1358:	cmp    %rax,%rsi
    135b:	jne    1348 <_Z4sum2mPKd+0x18>
    135d:	movapd %xmm1,%xmm0
    1361:	ret
    1362:	nopw   0x0(%rax,%rax,1)
    1368:	pxor   %xmm1,%xmm1
    136c:	movapd %xmm1,%xmm0
    1370:	ret
