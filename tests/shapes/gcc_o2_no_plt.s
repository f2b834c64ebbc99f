# g++ 12.2 -O2 -fno-plt, test_sum.cpp as it is: every library call goes through
# the GOT (call *...(%rip)) and objdump names the function only in its comment.
# objdump 2.40; main and sum2 kept.
# expect: sound
0000000000001040 <main>:
    1040:	push   %rbp
    1041:	push   %rbx
    1042:	sub    $0x18,%rsp
    1046:	call   1270 <_Z22random_array_10millionv>
    104b:	mov    %rax,%rbx
    104e:	call   *0x2f4c(%rip)        # 3fa0 <clock@GLIBC_2.2.5>
    1054:	lea    0x4c4b400(%rbx),%rdx
    105b:	pxor   %xmm0,%xmm0
    105f:	mov    %rax,%rbp
    1062:	mov    %rbx,%rax
    1065:	nopl   (%rax)
    1068:	movupd (%rax),%xmm1
    106c:	add    $0x10,%rax
    1070:	addpd  %xmm1,%xmm1
    1074:	addsd  %xmm1,%xmm0
    1078:	unpckhpd %xmm1,%xmm1
    107c:	addsd  %xmm1,%xmm0
    1080:	cmp    %rax,%rdx
    1083:	jne    1068 <main+0x28>
    1085:	movsd  %xmm0,0x8(%rsp)
    108b:	call   *0x2f0f(%rip)        # 3fa0 <clock@GLIBC_2.2.5>
    1091:	mov    %rax,%rdx
    1094:	cmp    $0xffffffffffffffff,%rbp
    1098:	je     113b <main+0xfb>
    109e:	cmp    $0xffffffffffffffff,%rax
    10a2:	movsd  0x8(%rsp),%xmm0
    10a8:	je     113b <main+0xfb>
    10ae:	sub    %rbp,%rax
    10b1:	cmp    %rdx,%rbp
    10b4:	jg     111b <main+0xdb>
    10b6:	movabs $0x1f3ffffffff,%rdx
    10c0:	cmp    %rax,%rdx
    10c3:	jb     111b <main+0xdb>
    10c5:	xor    %edx,%edx
    10c7:	mov    $0x3e8,%ecx
    10cc:	lea    0xfad(%rip),%rdi        # 2080 <_IO_stdin_used+0x80>
    10d3:	divsd  0xffd(%rip),%xmm0        # 20d8 <_IO_stdin_used+0xd8>
    10db:	div    %rcx
    10de:	mov    %eax,%esi
    10e0:	mov    $0x1,%eax
    10e5:	call   *0x2ec5(%rip)        # 3fb0 <printf@GLIBC_2.2.5>
    10eb:	test   %eax,%eax
    10ed:	js     1107 <main+0xc7>
    10ef:	mov    0x2f2a(%rip),%rdi        # 4020 <stdout@GLIBC_2.2.5>
    10f6:	call   *0x2eac(%rip)        # 3fa8 <fclose@GLIBC_2.2.5>
    10fc:	test   %eax,%eax
    10fe:	jne    1107 <main+0xc7>
    1100:	add    $0x18,%rsp
    1104:	pop    %rbx
    1105:	pop    %rbp
    1106:	ret
    1107:	lea    0xf9a(%rip),%rdi        # 20a8 <_IO_stdin_used+0xa8>
    110e:	call   *0x2eac(%rip)        # 3fc0 <perror@GLIBC_2.2.5>
    1114:	mov    $0x1,%eax
    1119:	jmp    1100 <main+0xc0>
    111b:	mov    0x2f1e(%rip),%rcx        # 4040 <stderr@GLIBC_2.2.5>
    1122:	mov    $0x3c,%edx
    1127:	mov    $0x1,%esi
    112c:	lea    0xf0d(%rip),%rdi        # 2040 <_IO_stdin_used+0x40>
    1133:	call   *0x2e8f(%rip)        # 3fc8 <fwrite@GLIBC_2.2.5>
    1139:	jmp    1114 <main+0xd4>
    113b:	mov    0x2efe(%rip),%rcx        # 4040 <stderr@GLIBC_2.2.5>
    1142:	mov    $0x32,%edx
    1147:	mov    $0x1,%esi
    114c:	lea    0xeb5(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    1153:	call   *0x2e6f(%rip)        # 3fc8 <fwrite@GLIBC_2.2.5>
    1159:	jmp    1114 <main+0xd4>
    115b:	nopl   0x0(%rax,%rax,1)

00000000000012c0 <_Z4sum2mPKd>:
    12c0:	test   %rdi,%rdi
    12c3:	je     12f0 <_Z4sum2mPKd+0x30>
    12c5:	lea    (%rsi,%rdi,8),%rax
    12c9:	pxor   %xmm1,%xmm1
    12cd:	nopl   (%rax)
    12d0:	movsd  (%rsi),%xmm0
    12d4:	add    $0x8,%rsi
    12d8:	addsd  %xmm0,%xmm0
    12dc:	addsd  %xmm0,%xmm1
    12e0:	cmp    %rax,%rsi
    12e3:	jne    12d0 <_Z4sum2mPKd+0x10>
    12e5:	movapd %xmm1,%xmm0
    12e9:	ret
    12ea:	nopw   0x0(%rax,%rax,1)
    12f0:	pxor   %xmm1,%xmm1
    12f4:	movapd %xmm1,%xmm0
    12f8:	ret
