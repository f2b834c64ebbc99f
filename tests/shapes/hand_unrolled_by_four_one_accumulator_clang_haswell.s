# The same hand-unrolled chain, clang++ 14 -O2 -march=haswell -mtune=generic, inlined into main;
# padding (cs nopw, nopl) before the loop.
# expect: sound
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
    12e5:	vcvtsi2sd %eax,%xmm1,%xmm0
    12e9:	vdivsd 0xd17(%rip),%xmm0,%xmm0        # 2008 <_IO_stdin_used+0x8>
    12f1:	vmovsd %xmm0,(%rbx,%rbp,1)
    12f6:	add    $0x8,%rbx
    12fa:	cmp    $0x4c4b400,%rbx
    1301:	jne    12e0 <main+0x20>
    1303:	xor    %ebx,%ebx
    1305:	call   1050 <clock@plt>
    130a:	vxorpd %xmm1,%xmm1,%xmm1
    130e:	mov    %rax,%r14
    1311:	cs nopw 0x0(%rax,%rax,1)
    131b:	nopl   0x0(%rax,%rax,1)
    1320:	vmovsd 0x0(%rbp,%rbx,8),%xmm0
    1326:	vaddsd %xmm0,%xmm0,%xmm0
    132a:	vaddsd %xmm0,%xmm1,%xmm0
    132e:	vmovupd 0x8(%rbp,%rbx,8),%xmm1
    1334:	vaddpd %xmm1,%xmm1,%xmm1
    1338:	vaddsd %xmm1,%xmm0,%xmm0
    133c:	vpermilpd $0x1,%xmm1,%xmm1
    1342:	vaddsd %xmm1,%xmm0,%xmm0
    1346:	vmovsd 0x18(%rbp,%rbx,8),%xmm1
    134c:	vaddsd %xmm1,%xmm1,%xmm1
    1350:	vaddsd %xmm1,%xmm0,%xmm1
    1354:	add    $0x4,%rbx
    1358:	cmp    $0x98967d,%rbx
    135f:	jb     1320 <main+0x60>
    1361:	vmovsd %xmm1,0x8(%rsp)
    1367:	call   1050 <clock@plt>
    136c:	mov    $0x1,%ebp
    1371:	cmp    $0xffffffffffffffff,%r14
    1375:	je     13df <main+0x11f>
    1377:	cmp    $0xffffffffffffffff,%rax
    137b:	je     13df <main+0x11f>
    137d:	sub    %r14,%rax
    1380:	jl     13df <main+0x11f>
    1382:	mov    %rax,%rcx
    1385:	shr    $0x22,%rcx
    1389:	cmp    $0x7c,%ecx
    138c:	ja     13df <main+0x11f>
    138e:	shr    $0x3,%rax
    1392:	movabs $0x20c49ba5e353f7cf,%rcx
    139c:	mov    %rax,%rdx
    139f:	mulx   %rcx,%rsi,%rsi
    13a4:	shr    $0x4,%rsi
    13a8:	vmovsd 0x8(%rsp),%xmm0
    13ae:	vdivsd 0xc5a(%rip),%xmm0,%xmm0        # 2010 <_IO_stdin_used+0x10>
    13b6:	lea    0xc5b(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    13bd:	mov    $0x1,%al
    13bf:	call   1030 <printf@plt>
    13c4:	test   %eax,%eax
    13c6:	js     13df <main+0x11f>
    13c8:	mov    0x2be9(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    13cf:	mov    (%rax),%rdi
    13d2:	call   1060 <fclose@plt>
    13d7:	xor    %ebp,%ebp
    13d9:	test   %eax,%eax
    13db:	setne  %bpl
    13df:	mov    %ebp,%eax
    13e1:	add    $0x10,%rsp
    13e5:	pop    %rbx
    13e6:	pop    %r14
    13e8:	pop    %rbp
    13e9:	ret
