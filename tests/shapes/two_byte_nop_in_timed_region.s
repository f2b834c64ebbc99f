# The program with srand(1) before the fill, clang++ 14 -O2 -march=haswell -mtune=generic: objdump
# prints the two-byte padding nop 66 90 as xchg %ax,%ax, after a cs nopw, before the loop.
# expect: sound
0000000000001290 <main>:
    1290:	push   %rbp
    1291:	push   %r14
    1293:	push   %rbx
    1294:	sub    $0x10,%rsp
    1298:	mov    $0x1,%edi
    129d:	call   1060 <srand@plt>
    12a2:	xor    %ebx,%ebx
    12a4:	lea    0x2da5(%rip),%rbp        # 4050 <_ZZ22random_array_10millionvE1X>
    12ab:	nopl   0x0(%rax,%rax,1)
    12b0:	call   1040 <rand@plt>
    12b5:	vcvtsi2sd %eax,%xmm1,%xmm0
    12b9:	vdivsd 0xd47(%rip),%xmm0,%xmm0        # 2008 <_IO_stdin_used+0x8>
    12c1:	vmovsd %xmm0,(%rbx,%rbp,1)
    12c6:	add    $0x8,%rbx
    12ca:	cmp    $0x4c4b400,%rbx
    12d1:	jne    12b0 <main+0x20>
    12d3:	mov    $0x4,%ebx
    12d8:	call   1050 <clock@plt>
    12dd:	vxorpd %xmm2,%xmm2,%xmm2
    12e1:	mov    %rax,%r14
    12e4:	cs nopw 0x0(%rax,%rax,1)
    12ee:	xchg   %ax,%ax
    12f0:	vmovsd -0x20(%rbp,%rbx,8),%xmm0
    12f6:	vmovsd -0x18(%rbp,%rbx,8),%xmm1
    12fc:	vaddsd %xmm0,%xmm0,%xmm0
    1300:	vaddsd %xmm0,%xmm2,%xmm0
    1304:	vaddsd %xmm1,%xmm1,%xmm1
    1308:	vaddsd %xmm1,%xmm0,%xmm0
    130c:	vmovsd -0x10(%rbp,%rbx,8),%xmm1
    1312:	vaddsd %xmm1,%xmm1,%xmm1
    1316:	vaddsd %xmm1,%xmm0,%xmm0
    131a:	vmovsd -0x8(%rbp,%rbx,8),%xmm1
    1320:	vaddsd %xmm1,%xmm1,%xmm1
    1324:	vaddsd %xmm1,%xmm0,%xmm0
    1328:	vmovsd 0x0(%rbp,%rbx,8),%xmm1
    132e:	vaddsd %xmm1,%xmm1,%xmm1
    1332:	vaddsd %xmm1,%xmm0,%xmm2
    1336:	add    $0x5,%rbx
    133a:	cmp    $0x989684,%rbx
    1341:	jne    12f0 <main+0x60>
    1343:	vmovsd %xmm2,0x8(%rsp)
    1349:	call   1050 <clock@plt>
    134e:	mov    $0x1,%ebp
    1353:	cmp    $0xffffffffffffffff,%r14
    1357:	je     13c1 <main+0x131>
    1359:	cmp    $0xffffffffffffffff,%rax
    135d:	je     13c1 <main+0x131>
    135f:	sub    %r14,%rax
    1362:	jl     13c1 <main+0x131>
    1364:	mov    %rax,%rcx
    1367:	shr    $0x22,%rcx
    136b:	cmp    $0x7c,%ecx
    136e:	ja     13c1 <main+0x131>
    1370:	shr    $0x3,%rax
    1374:	movabs $0x20c49ba5e353f7cf,%rcx
    137e:	mov    %rax,%rdx
    1381:	mulx   %rcx,%rsi,%rsi
    1386:	shr    $0x4,%rsi
    138a:	vmovsd 0x8(%rsp),%xmm0
    1390:	vdivsd 0xc78(%rip),%xmm0,%xmm0        # 2010 <_IO_stdin_used+0x10>
    1398:	lea    0xc79(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    139f:	mov    $0x1,%al
    13a1:	call   1030 <printf@plt>
    13a6:	test   %eax,%eax
    13a8:	js     13c1 <main+0x131>
    13aa:	mov    0x2c07(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    13b1:	mov    (%rax),%rdi
    13b4:	call   1070 <fclose@plt>
    13b9:	xor    %ebp,%ebp
    13bb:	test   %eax,%eax
    13bd:	setne  %bpl
    13c1:	mov    %ebp,%eax
    13c3:	add    $0x10,%rsp
    13c7:	pop    %rbx
    13c8:	pop    %r14
    13ca:	pop    %rbp
    13cb:	ret
