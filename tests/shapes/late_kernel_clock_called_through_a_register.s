# A main that reads the clock twice and runs the kernel after the second reading (the fixture
# late_call.cpp), clang++ 14 -O2 -fno-plt -fcf-protection=full: clock's address is loaded from the
# GOT into %rbx once and both readings are call *%rbx.
# expect: KernelOutsideTimedRegion
0000000000001250 <main>:
    1250:	endbr64
    1254:	push   %r15
    1256:	push   %r14
    1258:	push   %rbx
    1259:	xor    %ebx,%ebx
    125b:	mov    0x2d4e(%rip),%r14        # 3fb0 <rand@GLIBC_2.2.5>
    1262:	lea    0x2db7(%rip),%r15        # 4020 <_ZZ22random_array_10millionvE1X>
    1269:	nopl   0x0(%rax)
    1270:	call   *%r14
    1273:	xorps  %xmm0,%xmm0
    1276:	cvtsi2sd %eax,%xmm0
    127a:	divsd  0xd86(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    1282:	movsd  %xmm0,(%rbx,%r15,1)
    1288:	add    $0x8,%rbx
    128c:	cmp    $0x4c4b400,%rbx
    1293:	jne    1270 <main+0x20>
    1295:	mov    0x2d24(%rip),%rbx        # 3fc0 <clock@GLIBC_2.2.5>
    129c:	call   *%rbx
    129e:	mov    %rax,%r14
    12a1:	call   *%rbx
    12a3:	xorpd  %xmm0,%xmm0
    12a7:	mov    $0x4,%ecx
    12ac:	nopl   0x0(%rax)
    12b0:	movsd  -0x20(%r15,%rcx,8),%xmm1
    12b7:	movsd  -0x18(%r15,%rcx,8),%xmm2
    12be:	addsd  %xmm1,%xmm1
    12c2:	addsd  %xmm0,%xmm1
    12c6:	addsd  %xmm2,%xmm2
    12ca:	addsd  %xmm1,%xmm2
    12ce:	movsd  -0x10(%r15,%rcx,8),%xmm0
    12d5:	addsd  %xmm0,%xmm0
    12d9:	addsd  %xmm2,%xmm0
    12dd:	movsd  -0x8(%r15,%rcx,8),%xmm1
    12e4:	addsd  %xmm1,%xmm1
    12e8:	addsd  %xmm0,%xmm1
    12ec:	movsd  (%r15,%rcx,8),%xmm0
    12f2:	addsd  %xmm0,%xmm0
    12f6:	addsd  %xmm1,%xmm0
    12fa:	add    $0x5,%rcx
    12fe:	cmp    $0x989684,%rcx
    1305:	jne    12b0 <main+0x60>
    1307:	divsd  0xd01(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    130f:	sub    %r14,%rax
    1312:	movabs $0x20c49ba5e353f7cf,%rcx
    131c:	imul   %rcx
    131f:	mov    %rdx,%rsi
    1322:	shr    $0x3f,%rsi
    1326:	shr    $0x7,%rdx
    132a:	add    %edx,%esi
    132c:	lea    0xce5(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    1333:	mov    $0x1,%al
    1335:	call   *0x2c6d(%rip)        # 3fa8 <printf@GLIBC_2.2.5>
    133b:	xor    %eax,%eax
    133d:	pop    %rbx
    133e:	pop    %r14
    1340:	pop    %r15
    1342:	ret
