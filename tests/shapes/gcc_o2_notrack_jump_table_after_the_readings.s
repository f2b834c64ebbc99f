# g++ 12.2 -O2 -fcf-protection=full of test_sum.cpp with a switch on argc added
# after the end reading: its jump table is reached by notrack jmp *%rax.
# Where an indirect jump goes cannot be followed, and a path from it back to
# a clock call would leave more than one end reading, so the check refuses it
# even after the readings. Without that one jump, the shape is sound.
# objdump 2.40; main and sum2 kept.
# expect: NotUnderstood
00000000000010e0 <main>:
    10e0:	endbr64
    10e4:	push   %r13
    10e6:	push   %r12
    10e8:	mov    %rsi,%r12
    10eb:	push   %rbp
    10ec:	mov    %edi,%ebp
    10ee:	push   %rbx
    10ef:	sub    $0x18,%rsp
    10f3:	call   13f0 <_Z22random_array_10millionv>
    10f8:	mov    %rax,%rbx
    10fb:	call   1040 <clock@plt>
    1100:	lea    0x4c4b400(%rbx),%rdx
    1107:	pxor   %xmm0,%xmm0
    110b:	mov    %rax,%r13
    110e:	mov    %rbx,%rax
    1111:	nopl   0x0(%rax)
    1118:	movupd (%rax),%xmm1
    111c:	add    $0x10,%rax
    1120:	addpd  %xmm1,%xmm1
    1124:	addsd  %xmm1,%xmm0
    1128:	unpckhpd %xmm1,%xmm1
    112c:	addsd  %xmm1,%xmm0
    1130:	cmp    %rax,%rdx
    1133:	jne    1118 <main+0x38>
    1135:	movsd  %xmm0,0x8(%rsp)
    113b:	call   1040 <clock@plt>
    1140:	cmp    $0xffffffffffffffff,%r13
    1144:	je     1210 <main+0x130>
    114a:	cmp    $0xffffffffffffffff,%rax
    114e:	movsd  0x8(%rsp),%xmm0
    1154:	je     1210 <main+0x130>
    115a:	mov    %rax,%rbx
    115d:	sub    %r13,%rbx
    1160:	cmp    %rax,%r13
    1163:	jg     12a6 <main+0x1c6>
    1169:	movabs $0x1f3ffffffff,%rax
    1173:	cmp    %rbx,%rax
    1176:	jb     12a6 <main+0x1c6>
    117c:	sub    $0x2,%ebp
    117f:	cmp    $0x5,%ebp
    1182:	ja     11b5 <main+0xd5>
    1184:	lea    0xf41(%rip),%rdx        # 20cc <_IO_stdin_used+0xcc>
    118b:	movsd  %xmm0,0x8(%rsp)
    1191:	movslq (%rdx,%rbp,4),%rax
    1195:	add    %rdx,%rax
    1198:	notrack jmp *%rax
    119b:	mov    0x28(%r12),%rax
    11a0:	mov    0x2eb9(%rip),%rsi        # 4060 <stdout@GLIBC_2.2.5>
    11a7:	movsbl (%rax),%edi
    11aa:	call   1090 <putc@plt>
    11af:	movsd  0x8(%rsp),%xmm0
    11b5:	xor    %edx,%edx
    11b7:	mov    $0x3e8,%ecx
    11bc:	mov    %rbx,%rax
    11bf:	divsd  0xf29(%rip),%xmm0        # 20f0 <_IO_stdin_used+0xf0>
    11c7:	div    %rcx
    11ca:	lea    0xeaf(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    11d1:	mov    %rax,%rsi
    11d4:	mov    $0x1,%eax
    11d9:	call   1060 <printf@plt>
    11de:	test   %eax,%eax
    11e0:	js     11fd <main+0x11d>
    11e2:	mov    0x2e77(%rip),%rdi        # 4060 <stdout@GLIBC_2.2.5>
    11e9:	call   1050 <fclose@plt>
    11ee:	test   %eax,%eax
    11f0:	jne    11fd <main+0x11d>
    11f2:	add    $0x18,%rsp
    11f6:	pop    %rbx
    11f7:	pop    %rbp
    11f8:	pop    %r12
    11fa:	pop    %r13
    11fc:	ret
    11fd:	lea    0xea4(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    1204:	call   10a0 <perror@plt>
    1209:	mov    $0x1,%eax
    120e:	jmp    11f2 <main+0x112>
    1210:	mov    0x2e69(%rip),%rcx        # 4080 <stderr@GLIBC_2.2.5>
    1217:	mov    $0x32,%edx
    121c:	mov    $0x1,%esi
    1221:	lea    0xde0(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    1228:	call   10b0 <fwrite@plt>
    122d:	jmp    1209 <main+0x129>
    122f:	mov    0x20(%r12),%rdi
    1234:	mov    0x2e25(%rip),%rsi        # 4060 <stdout@GLIBC_2.2.5>
    123b:	call   1070 <fputs@plt>
    1240:	movsd  0x8(%rsp),%xmm0
    1246:	jmp    11b5 <main+0xd5>
    124b:	mov    0x8(%r12),%rdi
    1250:	call   1030 <puts@plt>
    1255:	movsd  0x8(%rsp),%xmm0
    125b:	jmp    11b5 <main+0xd5>
    1260:	mov    0x10(%r12),%rdi
    1265:	mov    0x2e14(%rip),%rsi        # 4080 <stderr@GLIBC_2.2.5>
    126c:	call   1070 <fputs@plt>
    1271:	movsd  0x8(%rsp),%xmm0
    1277:	jmp    11b5 <main+0xd5>
    127c:	mov    $0x7,%edi
    1281:	call   1080 <srand@plt>
    1286:	movsd  0x8(%rsp),%xmm0
    128c:	jmp    11b5 <main+0xd5>
    1291:	mov    0x18(%r12),%rdi
    1296:	call   10a0 <perror@plt>
    129b:	movsd  0x8(%rsp),%xmm0
    12a1:	jmp    11b5 <main+0xd5>
    12a6:	mov    0x2dd3(%rip),%rcx        # 4080 <stderr@GLIBC_2.2.5>
    12ad:	mov    $0x3c,%edx
    12b2:	mov    $0x1,%esi
    12b7:	lea    0xd82(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    12be:	call   10b0 <fwrite@plt>
    12c3:	jmp    1209 <main+0x129>
    12c8:	nopl   0x0(%rax,%rax,1)

0000000000001440 <_Z4sum2mPKd>:
    1440:	endbr64
    1444:	test   %rdi,%rdi
    1447:	je     1478 <_Z4sum2mPKd+0x38>
    1449:	lea    (%rsi,%rdi,8),%rax
    144d:	pxor   %xmm1,%xmm1
    1451:	nopl   0x0(%rax)
    1458:	movsd  (%rsi),%xmm0
    145c:	add    $0x8,%rsi
    1460:	addsd  %xmm0,%xmm0
    1464:	addsd  %xmm0,%xmm1
    1468:	cmp    %rax,%rsi
    146b:	jne    1458 <_Z4sum2mPKd+0x18>
    146d:	movapd %xmm1,%xmm0
    1471:	ret
    1472:	nopw   0x0(%rax,%rax,1)
    1478:	pxor   %xmm1,%xmm1
    147c:	movapd %xmm1,%xmm0
    1480:	ret
