# The program as g++ 12 -O2 builds it, edited by hand: the start reading is kept in the stack
# slot 0x8(%rsp) instead of %rbx, and the sum is then kept in the same slot before the second
# reading, so what is left of the start is the sum's bits.
# expect: ClockReadings
00000000000010a0 <main>:
    10a0:	push   %r12
    10a2:	lea    0x2fd7(%rip),%r12        # 4080 <_ZZ22random_array_10millionvE1X>
    10a9:	push   %rbp
    10aa:	lea    0x4c4b400(%r12),%rbp
    10b2:	push   %rbx
    10b3:	mov    %r12,%rbx
    10b6:	sub    $0x10,%rsp
    10ba:	nopw   0x0(%rax,%rax,1)
    10c0:	call   1080 <rand@plt>
    10c5:	pxor   %xmm0,%xmm0
    10c9:	add    $0x8,%rbx
    10cd:	cvtsi2sd %eax,%xmm0
    10d1:	divsd  0xff7(%rip),%xmm0        # 20d0 <_IO_stdin_used+0xd0>
    10d9:	movsd  %xmm0,-0x8(%rbx)
    10de:	cmp    %rbp,%rbx
    10e1:	jne    10c0 <main+0x20>
    10e3:	call   1030 <clock@plt>
    10e8:	pxor   %xmm0,%xmm0
    10ec:	mov    %rax,0x8(%rsp)
    10ef:	nop
    10f0:	movapd (%r12),%xmm1
    10f6:	add    $0x10,%r12
    10fa:	addpd  %xmm1,%xmm1
    10fe:	addsd  %xmm1,%xmm0
    1102:	unpckhpd %xmm1,%xmm1
    1106:	addsd  %xmm1,%xmm0
    110a:	cmp    %rbp,%r12
    110d:	jne    10f0 <main+0x50>
    110f:	movsd  %xmm0,0x8(%rsp)
    1115:	call   1030 <clock@plt>
    111a:	mov    %rax,%rdx
    111d:	cmp    $0xffffffffffffffff,%rbx
    1121:	je     11c2 <main+0x122>
    1127:	cmp    $0xffffffffffffffff,%rax
    112b:	movsd  0x8(%rsp),%xmm0
    1131:	je     11c2 <main+0x122>
    1137:	sub    %rbx,%rax
    113a:	cmp    %rdx,%rbx
    113d:	jg     11a3 <main+0x103>
    113f:	movabs $0x1f3ffffffff,%rdx
    1149:	cmp    %rax,%rdx
    114c:	jb     11a3 <main+0x103>
    114e:	xor    %edx,%edx
    1150:	mov    $0x3e8,%ecx
    1155:	lea    0xf24(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    115c:	divsd  0xf74(%rip),%xmm0        # 20d8 <_IO_stdin_used+0xd8>
    1164:	div    %rcx
    1167:	mov    %eax,%esi
    1169:	mov    $0x1,%eax
    116e:	call   1050 <printf@plt>
    1173:	test   %eax,%eax
    1175:	js     1190 <main+0xf0>
    1177:	mov    0x2ec2(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    117e:	call   1040 <fclose@plt>
    1183:	test   %eax,%eax
    1185:	jne    1190 <main+0xf0>
    1187:	add    $0x10,%rsp
    118b:	pop    %rbx
    118c:	pop    %rbp
    118d:	pop    %r12
    118f:	ret
    1190:	lea    0xf11(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    1197:	call   1060 <perror@plt>
    119c:	mov    $0x1,%eax
    11a1:	jmp    1187 <main+0xe7>
    11a3:	mov    0x2eb6(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    11aa:	mov    $0x3c,%edx
    11af:	mov    $0x1,%esi
    11b4:	lea    0xe85(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    11bb:	call   1070 <fwrite@plt>
    11c0:	jmp    119c <main+0xfc>
    11c2:	mov    0x2e97(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    11c9:	mov    $0x32,%edx
    11ce:	mov    $0x1,%esi
    11d3:	lea    0xe2e(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    11da:	call   1070 <fwrite@plt>
    11df:	jmp    119c <main+0xfc>
    11e1:	cs nopw 0x0(%rax,%rax,1)
    11eb:	nopl   0x0(%rax,%rax,1)
