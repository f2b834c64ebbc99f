# The chain walked by pointer, clang++ 14 -O2, inlined and unrolled by eight with one accumulator.
# expect: sound
0000000000001210 <main>:
    1210:	push   %rbp
    1211:	push   %rbx
    1212:	push   %rax
    1213:	xor    %ebx,%ebx
    1215:	lea    0x2e24(%rip),%rbp        # 4040 <_ZZ22random_array_10millionvE1X>
    121c:	nopl   0x0(%rax)
    1220:	call   1040 <rand@plt>
    1225:	xorps  %xmm0,%xmm0
    1228:	cvtsi2sd %eax,%xmm0
    122c:	divsd  0xdd4(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    1234:	movsd  %xmm0,(%rbx,%rbp,1)
    1239:	add    $0x8,%rbx
    123d:	cmp    $0x4c4b400,%rbx
    1244:	jne    1220 <main+0x10>
    1246:	call   1050 <clock@plt>
    124b:	xorpd  %xmm2,%xmm2
    124f:	mov    %rax,%rbx
    1252:	lea    0x4c4b400(%rbp),%rax
    1259:	nopl   0x0(%rax)
    1260:	movsd  0x0(%rbp),%xmm0
    1265:	movsd  0x8(%rbp),%xmm1
    126a:	addsd  %xmm0,%xmm0
    126e:	addsd  %xmm2,%xmm0
    1272:	addsd  %xmm1,%xmm1
    1276:	addsd  %xmm0,%xmm1
    127a:	movsd  0x10(%rbp),%xmm0
    127f:	addsd  %xmm0,%xmm0
    1283:	addsd  %xmm1,%xmm0
    1287:	movsd  0x18(%rbp),%xmm1
    128c:	addsd  %xmm1,%xmm1
    1290:	addsd  %xmm0,%xmm1
    1294:	movsd  0x20(%rbp),%xmm0
    1299:	addsd  %xmm0,%xmm0
    129d:	addsd  %xmm1,%xmm0
    12a1:	movsd  0x28(%rbp),%xmm1
    12a6:	addsd  %xmm1,%xmm1
    12aa:	addsd  %xmm0,%xmm1
    12ae:	movsd  0x30(%rbp),%xmm0
    12b3:	addsd  %xmm0,%xmm0
    12b7:	addsd  %xmm1,%xmm0
    12bb:	movsd  0x38(%rbp),%xmm2
    12c0:	addsd  %xmm2,%xmm2
    12c4:	addsd  %xmm0,%xmm2
    12c8:	add    $0x40,%rbp
    12cc:	cmp    %rax,%rbp
    12cf:	jne    1260 <main+0x50>
    12d1:	movsd  %xmm2,(%rsp)
    12d6:	call   1050 <clock@plt>
    12db:	mov    $0x1,%ebp
    12e0:	cmp    $0xffffffffffffffff,%rbx
    12e4:	je     134a <main+0x13a>
    12e6:	cmp    $0xffffffffffffffff,%rax
    12ea:	je     134a <main+0x13a>
    12ec:	sub    %rbx,%rax
    12ef:	jl     134a <main+0x13a>
    12f1:	mov    %rax,%rcx
    12f4:	shr    $0x22,%rcx
    12f8:	cmp    $0x7c,%ecx
    12fb:	ja     134a <main+0x13a>
    12fd:	shr    $0x3,%rax
    1301:	movabs $0x20c49ba5e353f7cf,%rcx
    130b:	mul    %rcx
    130e:	shr    $0x4,%rdx
    1312:	movsd  (%rsp),%xmm0
    1317:	divsd  0xcf1(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    131f:	lea    0xcf2(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    1326:	mov    %edx,%esi
    1328:	mov    $0x1,%al
    132a:	call   1030 <printf@plt>
    132f:	test   %eax,%eax
    1331:	js     134a <main+0x13a>
    1333:	mov    0x2c7e(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    133a:	mov    (%rax),%rdi
    133d:	call   1060 <fclose@plt>
    1342:	xor    %ebp,%ebp
    1344:	test   %eax,%eax
    1346:	setne  %bpl
    134a:	mov    %ebp,%eax
    134c:	add    $0x8,%rsp
    1350:	pop    %rbx
    1351:	pop    %rbp
    1352:	ret
