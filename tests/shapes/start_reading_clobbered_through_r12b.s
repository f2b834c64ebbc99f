# The start reading, copied out of %rax, has its low byte overwritten through %r12b before the
# second reading (asm "movb $1, %r12b"), so the printed difference is not the readings'.
# clang++ 14 -O2, the reading held in %r12 by a register variable.
# The byte write and the copies around it are integer work that feeds nothing in the region.
# expect: ClockReadings IntegerWork
0000000000001280 <main>:
    1280:	push   %r14
    1282:	push   %r12
    1284:	push   %rbx
    1285:	sub    $0x10,%rsp
    1289:	xor    %ebx,%ebx
    128b:	lea    0x2dae(%rip),%r14        # 4040 <_ZZ22random_array_10millionvE1X>
    1292:	cs nopw 0x0(%rax,%rax,1)
    129c:	nopl   0x0(%rax)
    12a0:	call   1040 <rand@plt>
    12a5:	xorps  %xmm0,%xmm0
    12a8:	cvtsi2sd %eax,%xmm0
    12ac:	divsd  0xd54(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    12b4:	movsd  %xmm0,(%rbx,%r14,1)
    12ba:	add    $0x8,%rbx
    12be:	cmp    $0x4c4b400,%rbx
    12c5:	jne    12a0 <main+0x20>
    12c7:	mov    $0x4,%ebx
    12cc:	call   1050 <clock@plt>
    12d1:	xorpd  %xmm2,%xmm2
    12d5:	cs nopw 0x0(%rax,%rax,1)
    12df:	nop
    12e0:	movsd  -0x20(%r14,%rbx,8),%xmm0
    12e7:	movsd  -0x18(%r14,%rbx,8),%xmm1
    12ee:	addsd  %xmm0,%xmm0
    12f2:	addsd  %xmm2,%xmm0
    12f6:	addsd  %xmm1,%xmm1
    12fa:	addsd  %xmm0,%xmm1
    12fe:	movsd  -0x10(%r14,%rbx,8),%xmm0
    1305:	addsd  %xmm0,%xmm0
    1309:	addsd  %xmm1,%xmm0
    130d:	movsd  -0x8(%r14,%rbx,8),%xmm1
    1314:	addsd  %xmm1,%xmm1
    1318:	addsd  %xmm0,%xmm1
    131c:	movsd  (%r14,%rbx,8),%xmm2
    1322:	addsd  %xmm2,%xmm2
    1326:	addsd  %xmm1,%xmm2
    132a:	add    $0x5,%rbx
    132e:	cmp    $0x989684,%rbx
    1335:	jne    12e0 <main+0x60>
    1337:	movsd  %xmm2,0x8(%rsp)
    133d:	mov    %rax,%r12
    1340:	mov    $0x1,%r12b
    1343:	call   1050 <clock@plt>
    1348:	mov    $0x1,%ebx
    134d:	cmp    $0xffffffffffffffff,%r12
    1351:	je     13b7 <main+0x137>
    1353:	cmp    $0xffffffffffffffff,%rax
    1357:	je     13b7 <main+0x137>
    1359:	sub    %r12,%rax
    135c:	jl     13b7 <main+0x137>
    135e:	mov    %rax,%rcx
    1361:	shr    $0x22,%rcx
    1365:	cmp    $0x7c,%ecx
    1368:	ja     13b7 <main+0x137>
    136a:	shr    $0x3,%rax
    136e:	movabs $0x20c49ba5e353f7cf,%rcx
    1378:	mul    %rcx
    137b:	shr    $0x4,%rdx
    137f:	movsd  0x8(%rsp),%xmm0
    1385:	divsd  0xc83(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    138d:	lea    0xc84(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    1394:	mov    %edx,%esi
    1396:	mov    $0x1,%al
    1398:	call   1030 <printf@plt>
    139d:	test   %eax,%eax
    139f:	js     13b7 <main+0x137>
    13a1:	mov    0x2c10(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    13a8:	mov    (%rax),%rdi
    13ab:	call   1060 <fclose@plt>
    13b0:	xor    %ebx,%ebx
    13b2:	test   %eax,%eax
    13b4:	setne  %bl
    13b7:	mov    %ebx,%eax
    13b9:	add    $0x10,%rsp
    13bd:	pop    %rbx
    13be:	pop    %r12
    13c0:	pop    %r14
    13c2:	ret
