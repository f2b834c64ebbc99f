# g++ 12.2 -O2 -fno-inline -fcf-protection=full, test_sum.cpp as it is: sum2 is
# called between the readings and starts with endbr64.
# objdump 2.40; main and sum2 kept.
# expect: sound
00000000000010a0 <main>:
    10a0:	endbr64
    10a4:	push   %rbp
    10a5:	push   %rbx
    10a6:	sub    $0x8,%rsp
    10aa:	call   12c0 <_Z22random_array_10millionv>
    10af:	mov    %rax,%rbp
    10b2:	call   1030 <clock@plt>
    10b7:	mov    %rbp,%rsi
    10ba:	mov    $0x989680,%edi
    10bf:	mov    %rax,%rbx
    10c2:	call   1300 <_Z4sum2mPKd>
    10c7:	movq   %xmm0,%rbp
    10cc:	call   1030 <clock@plt>
    10d1:	cmp    $0xffffffffffffffff,%rbx
    10d5:	je     1176 <main+0xd6>
    10db:	mov    %rax,%rdx
    10de:	cmp    $0xffffffffffffffff,%rax
    10e2:	je     1176 <main+0xd6>
    10e8:	sub    %rbx,%rax
    10eb:	cmp    %rdx,%rbx
    10ee:	jg     1157 <main+0xb7>
    10f0:	movabs $0x1f3ffffffff,%rdx
    10fa:	cmp    %rax,%rdx
    10fd:	jb     1157 <main+0xb7>
    10ff:	xor    %edx,%edx
    1101:	mov    $0x3e8,%ecx
    1106:	movq   %rbp,%xmm0
    110b:	divsd  0xfc5(%rip),%xmm0        # 20d8 <_IO_stdin_used+0xd8>
    1113:	div    %rcx
    1116:	lea    0xf63(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    111d:	mov    %eax,%esi
    111f:	mov    $0x1,%eax
    1124:	call   1050 <printf@plt>
    1129:	test   %eax,%eax
    112b:	js     1144 <main+0xa4>
    112d:	mov    0x2f0c(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    1134:	call   1040 <fclose@plt>
    1139:	test   %eax,%eax
    113b:	jne    1144 <main+0xa4>
    113d:	add    $0x8,%rsp
    1141:	pop    %rbx
    1142:	pop    %rbp
    1143:	ret
    1144:	lea    0xf5d(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    114b:	call   1060 <perror@plt>
    1150:	mov    $0x1,%eax
    1155:	jmp    113d <main+0x9d>
    1157:	mov    0x2f02(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    115e:	mov    $0x3c,%edx
    1163:	mov    $0x1,%esi
    1168:	lea    0xed1(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    116f:	call   1070 <fwrite@plt>
    1174:	jmp    1150 <main+0xb0>
    1176:	mov    0x2ee3(%rip),%rcx        # 4060 <stderr@GLIBC_2.2.5>
    117d:	mov    $0x32,%edx
    1182:	mov    $0x1,%esi
    1187:	lea    0xe7a(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    118e:	call   1070 <fwrite@plt>
    1193:	jmp    1150 <main+0xb0>
    1195:	cs nopw 0x0(%rax,%rax,1)
    119f:	nop

0000000000001300 <_Z4sum2mPKd>:
    1300:	endbr64
    1304:	test   %rdi,%rdi
    1307:	je     1338 <_Z4sum2mPKd+0x38>
    1309:	lea    (%rsi,%rdi,8),%rax
    130d:	pxor   %xmm1,%xmm1
    1311:	nopl   0x0(%rax)
    1318:	movsd  (%rsi),%xmm0
    131c:	add    $0x8,%rsi
    1320:	addsd  %xmm0,%xmm0
    1324:	addsd  %xmm0,%xmm1
    1328:	cmp    %rax,%rsi
    132b:	jne    1318 <_Z4sum2mPKd+0x18>
    132d:	movapd %xmm1,%xmm0
    1331:	ret
    1332:	nopw   0x0(%rax,%rax,1)
    1338:	pxor   %xmm1,%xmm1
    133c:	movapd %xmm1,%xmm0
    1340:	ret
