# The program's kernel, clang++ 15 -O2 -march=haswell -mtune=generic: padding printed as
# data16 data16 cs nopw before the inlined loop.
# expect: sound
0000000000001280 <main>:
    1280:	push   %rbp
    1281:	push   %r14
    1283:	push   %rbx
    1284:	sub    $0x10,%rsp
    1288:	xor    %ebx,%ebx
    128a:	lea    0x2daf(%rip),%rbp        # 4040 <_ZZ22random_array_10millionvE1X>
    1291:	data16 data16 data16 data16 data16 cs nopw 0x0(%rax,%rax,1)
    12a0:	call   1040 <rand@plt>
    12a5:	vcvtsi2sd %eax,%xmm1,%xmm0
    12a9:	vdivsd 0xd57(%rip),%xmm0,%xmm0        # 2008 <_IO_stdin_used+0x8>
    12b1:	vmovsd %xmm0,(%rbx,%rbp,1)
    12b6:	add    $0x8,%rbx
    12ba:	cmp    $0x4c4b400,%rbx
    12c1:	jne    12a0 <main+0x20>
    12c3:	mov    $0x4,%ebx
    12c8:	call   1050 <clock@plt>
    12cd:	vxorpd %xmm2,%xmm2,%xmm2
    12d1:	mov    %rax,%r14
    12d4:	data16 data16 cs nopw 0x0(%rax,%rax,1)
    12e0:	vmovsd -0x20(%rbp,%rbx,8),%xmm0
    12e6:	vmovsd -0x18(%rbp,%rbx,8),%xmm1
    12ec:	vaddsd %xmm0,%xmm0,%xmm0
    12f0:	vaddsd %xmm0,%xmm2,%xmm0
    12f4:	vaddsd %xmm1,%xmm1,%xmm1
    12f8:	vaddsd %xmm1,%xmm0,%xmm0
    12fc:	vmovsd -0x10(%rbp,%rbx,8),%xmm1
    1302:	vaddsd %xmm1,%xmm1,%xmm1
    1306:	vaddsd %xmm1,%xmm0,%xmm0
    130a:	vmovsd -0x8(%rbp,%rbx,8),%xmm1
    1310:	vaddsd %xmm1,%xmm1,%xmm1
    1314:	vaddsd %xmm1,%xmm0,%xmm0
    1318:	vmovsd 0x0(%rbp,%rbx,8),%xmm1
    131e:	vaddsd %xmm1,%xmm1,%xmm1
    1322:	vaddsd %xmm1,%xmm0,%xmm2
    1326:	add    $0x5,%rbx
    132a:	cmp    $0x989684,%rbx
    1331:	jne    12e0 <main+0x60>
    1333:	vmovsd %xmm2,0x8(%rsp)
    1339:	call   1050 <clock@plt>
    133e:	mov    $0x1,%ebp
    1343:	cmp    $0xffffffffffffffff,%r14
    1347:	je     13b1 <main+0x131>
    1349:	cmp    $0xffffffffffffffff,%rax
    134d:	je     13b1 <main+0x131>
    134f:	sub    %r14,%rax
    1352:	jl     13b1 <main+0x131>
    1354:	mov    %rax,%rcx
    1357:	shr    $0x22,%rcx
    135b:	cmp    $0x7c,%ecx
    135e:	ja     13b1 <main+0x131>
    1360:	shr    $0x3,%rax
    1364:	movabs $0x20c49ba5e353f7cf,%rcx
    136e:	mov    %rax,%rdx
    1371:	mulx   %rcx,%rsi,%rsi
    1376:	shr    $0x4,%rsi
    137a:	vmovsd 0x8(%rsp),%xmm0
    1380:	vdivsd 0xc88(%rip),%xmm0,%xmm0        # 2010 <_IO_stdin_used+0x10>
    1388:	lea    0xc89(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    138f:	mov    $0x1,%al
    1391:	call   1030 <printf@plt>
    1396:	test   %eax,%eax
    1398:	js     13b1 <main+0x131>
    139a:	mov    0x2c17(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    13a1:	mov    (%rax),%rdi
    13a4:	call   1060 <fclose@plt>
    13a9:	xor    %ebp,%ebp
    13ab:	test   %eax,%eax
    13ad:	setne  %bpl
    13b1:	mov    %ebp,%eax
    13b3:	add    $0x10,%rsp
    13b7:	pop    %rbx
    13b8:	pop    %r14
    13ba:	pop    %rbp
    13bb:	ret
