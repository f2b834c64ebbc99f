# g++ 12.2 -O2, test_sum.cpp as it is, with mnemonics edited by hand to the
# spelling older objdump versions print: callq, retq, jmpq for a near jump,
# nopw %cs:... for cs nopw.
# objdump 2.40; main and sum2 kept.
# expect: sound
00000000000010a0 <main>:
    10a0:	push   %rbp
    10a1:	push   %rbx
    10a2:	sub    $0x18,%rsp
    10a6:	callq  12d0 <_Z22random_array_10millionv>
    10ab:	mov    %rax,%rbx
    10ae:	callq  1030 <clock@plt>
    10b3:	lea    0x4c4b400(%rbx),%rdx
    10ba:	pxor   %xmm0,%xmm0
    10be:	mov    %rax,%rbp
    10c1:	mov    %rbx,%rax
    10c4:	nopl   0x0(%rax)
    10c8:	movupd (%rax),%xmm1
    10cc:	add    $0x10,%rax
    10d0:	addpd  %xmm1,%xmm1
    10d4:	addsd  %xmm1,%xmm0
    10d8:	unpckhpd %xmm1,%xmm1
    10dc:	addsd  %xmm1,%xmm0
    10e0:	cmp    %rax,%rdx
    10e3:	jne    10c8 <main+0x28>
    10e5:	movsd  %xmm0,0x8(%rsp)
    10eb:	callq  1030 <clock@plt>
    10f0:	mov    %rax,%rdx
    10f3:	cmp    $0xffffffffffffffff,%rbp
    10f7:	je     1196 <main+0xf6>
    10fd:	cmp    $0xffffffffffffffff,%rax
    1101:	movsd  0x8(%rsp),%xmm0
    1107:	je     1196 <main+0xf6>
    110d:	sub    %rbp,%rax
    1110:	cmp    %rdx,%rbp
    1113:	jg     1177 <main+0xd7>
    1115:	movabs $0x1f3ffffffff,%rdx
    111f:	cmp    %rax,%rdx
    1122:	jb     1177 <main+0xd7>
    1124:	xor    %edx,%edx
    1126:	mov    $0x3e8,%ecx
    112b:	lea    0xf4e(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    1132:	divsd  0xf9e(%rip),%xmm0        # 20d8 <_IO_stdin_used+0xd8>
    113a:	div    %rcx
    113d:	mov    %eax,%esi
    113f:	mov    $0x1,%eax
    1144:	callq  1050 <printf@plt>
    1149:	test   %eax,%eax
    114b:	js     1164 <main+0xc4>
    114d:	mov    0x2eec(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    1154:	callq  1040 <fclose@plt>
    1159:	test   %eax,%eax
    115b:	jne    1164 <main+0xc4>
    115d:	add    $0x18,%rsp
    1161:	pop    %rbx
    1162:	pop    %rbp
    1163:	retq
    1164:	lea    0xf3d(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    116b:	callq  1060 <perror@plt>
    1170:	mov    $0x1,%eax
    1175:	jmp    115d <main+0xbd>
    1177:	mov    0x2ee2(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    117e:	mov    $0x3c,%edx
    1183:	mov    $0x1,%esi
    1188:	lea    0xeb1(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    118f:	callq  1070 <fwrite@plt>
    1194:	jmp    1170 <main+0xd0>
    1196:	mov    0x2ec3(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    119d:	mov    $0x32,%edx
    11a2:	mov    $0x1,%esi
    11a7:	lea    0xe5a(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    11ae:	callq  1070 <fwrite@plt>
    11b3:	jmp    1170 <main+0xd0>
    11b5:	nopw   %cs:0x0(%rax,%rax,1)
    11bf:	nop

0000000000001320 <_Z4sum2mPKd>:
    1320:	test   %rdi,%rdi
    1323:	je     1350 <_Z4sum2mPKd+0x30>
    1325:	lea    (%rsi,%rdi,8),%rax
    1329:	pxor   %xmm1,%xmm1
    132d:	nopl   (%rax)
    1330:	movsd  (%rsi),%xmm0
    1334:	add    $0x8,%rsi
    1338:	addsd  %xmm0,%xmm0
    133c:	addsd  %xmm0,%xmm1
    1340:	cmp    %rax,%rsi
    1343:	jne    1330 <_Z4sum2mPKd+0x10>
    1345:	movapd %xmm1,%xmm0
    1349:	retq
    134a:	nopw   0x0(%rax,%rax,1)
    1350:	pxor   %xmm1,%xmm1
    1354:	movapd %xmm1,%xmm0
    1358:	retq
