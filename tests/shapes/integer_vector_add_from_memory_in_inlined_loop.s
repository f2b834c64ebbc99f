# The same integer vector sum, clang++ 14 -O2, inlined into main: paddq straight from memory.
# expect: IntegerWork
00000000000012c0 <main>:
    12c0:	push   %rbp
    12c1:	push   %r14
    12c3:	push   %rbx
    12c4:	sub    $0x10,%rsp
    12c8:	xor    %ebx,%ebx
    12ca:	lea    0x2d6f(%rip),%rbp        # 4040 <_ZZ22random_array_10millionvE1X>
    12d1:	cs nopw 0x0(%rax,%rax,1)
    12db:	nopl   0x0(%rax,%rax,1)
    12e0:	call   1040 <rand@plt>
    12e5:	xorps  %xmm0,%xmm0
    12e8:	cvtsi2sd %eax,%xmm0
    12ec:	divsd  0xd14(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    12f4:	movsd  %xmm0,(%rbx,%rbp,1)
    12f9:	add    $0x8,%rbx
    12fd:	cmp    $0x4c4b400,%rbx
    1304:	jne    12e0 <main+0x20>
    1306:	xor    %ebx,%ebx
    1308:	call   1050 <clock@plt>
    130d:	pxor   %xmm2,%xmm2
    1311:	xorpd  %xmm1,%xmm1
    1315:	mov    %rax,%r14
    1318:	nopl   0x0(%rax,%rax,1)
    1320:	movsd  0x0(%rbp,%rbx,8),%xmm0
    1326:	addsd  %xmm0,%xmm0
    132a:	addsd  %xmm1,%xmm0
    132e:	movsd  0x8(%rbp,%rbx,8),%xmm1
    1334:	addsd  %xmm1,%xmm1
    1338:	paddq  0x0(%rbp,%rbx,8),%xmm2
    133e:	addsd  %xmm0,%xmm1
    1342:	add    $0x2,%rbx
    1346:	cmp    $0x98967f,%rbx
    134d:	jb     1320 <main+0x60>
    134f:	movsd  %xmm1,0x8(%rsp)
    1355:	call   1050 <clock@plt>
    135a:	mov    $0x1,%ebp
    135f:	cmp    $0xffffffffffffffff,%r14
    1363:	je     13ca <main+0x10a>
    1365:	cmp    $0xffffffffffffffff,%rax
    1369:	je     13ca <main+0x10a>
    136b:	sub    %r14,%rax
    136e:	jl     13ca <main+0x10a>
    1370:	mov    %rax,%rcx
    1373:	shr    $0x22,%rcx
    1377:	cmp    $0x7c,%ecx
    137a:	ja     13ca <main+0x10a>
    137c:	shr    $0x3,%rax
    1380:	movabs $0x20c49ba5e353f7cf,%rcx
    138a:	mul    %rcx
    138d:	shr    $0x4,%rdx
    1391:	movsd  0x8(%rsp),%xmm0
    1397:	divsd  0xc71(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    139f:	lea    0xc72(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    13a6:	mov    %edx,%esi
    13a8:	mov    $0x1,%al
    13aa:	call   1030 <printf@plt>
    13af:	test   %eax,%eax
    13b1:	js     13ca <main+0x10a>
    13b3:	mov    0x2bfe(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    13ba:	mov    (%rax),%rdi
    13bd:	call   1060 <fclose@plt>
    13c2:	xor    %ebp,%ebp
    13c4:	test   %eax,%eax
    13c6:	setne  %bpl
    13ca:	mov    %ebp,%eax
    13cc:	add    $0x10,%rsp
    13d0:	pop    %rbx
    13d1:	pop    %r14
    13d3:	pop    %rbp
    13d4:	ret
