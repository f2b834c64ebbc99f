# The chain walked by pointer: for (p = x, e = x + n; p != e; ++p) acc += *p + *p;
# g++ 12 -O2, inlined: the walking pointer starts as a copy of the array's, the bound is lea 80 MB on.
# expect: sound
0000000000001080 <main>:
    1080:	push   %rbp
    1081:	push   %rbx
    1082:	sub    $0x18,%rsp
    1086:	call   1260 <_Z22random_array_10millionv>
    108b:	mov    %rax,%rbx
    108e:	call   1030 <clock@plt>
    1093:	lea    0x4c4b400(%rbx),%rdx
    109a:	pxor   %xmm0,%xmm0
    109e:	mov    %rax,%rbp
    10a1:	mov    %rbx,%rax
    10a4:	nopl   0x0(%rax)
    10a8:	movupd (%rax),%xmm1
    10ac:	add    $0x10,%rax
    10b0:	addpd  %xmm1,%xmm1
    10b4:	addsd  %xmm1,%xmm0
    10b8:	unpckhpd %xmm1,%xmm1
    10bc:	addsd  %xmm1,%xmm0
    10c0:	cmp    %rdx,%rax
    10c3:	jne    10a8 <main+0x28>
    10c5:	movsd  %xmm0,0x8(%rsp)
    10cb:	call   1030 <clock@plt>
    10d0:	mov    %rax,%rdx
    10d3:	cmp    $0xffffffffffffffff,%rbp
    10d7:	je     1140 <main+0xc0>
    10d9:	cmp    $0xffffffffffffffff,%rax
    10dd:	movsd  0x8(%rsp),%xmm0
    10e3:	je     1140 <main+0xc0>
    10e5:	sub    %rbp,%rax
    10e8:	cmp    %rdx,%rbp
    10eb:	jg     1140 <main+0xc0>
    10ed:	movabs $0x1f3ffffffff,%rdx
    10f7:	cmp    %rax,%rdx
    10fa:	jb     1140 <main+0xc0>
    10fc:	xor    %edx,%edx
    10fe:	mov    $0x3e8,%ecx
    1103:	lea    0xefe(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    110a:	divsd  0xf26(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    1112:	div    %rcx
    1115:	mov    %eax,%esi
    1117:	mov    $0x1,%eax
    111c:	call   1050 <printf@plt>
    1121:	test   %eax,%eax
    1123:	js     1140 <main+0xc0>
    1125:	mov    0x2f14(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    112c:	call   1040 <fclose@plt>
    1131:	test   %eax,%eax
    1133:	setne  %al
    1136:	movzbl %al,%eax
    1139:	jmp    1145 <main+0xc5>
    113b:	nopl   0x0(%rax,%rax,1)
    1140:	mov    $0x1,%eax
    1145:	add    $0x18,%rsp
    1149:	pop    %rbx
    114a:	pop    %rbp
    114b:	ret
    114c:	nopl   0x0(%rax)
