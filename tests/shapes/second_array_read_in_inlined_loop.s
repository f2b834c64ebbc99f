# The same second array read, clang++ 14 -O2, inlined into main: both loads share the
# walking offset in %rbx; the elements come from %rbp, the other array from lea other(%rip).
# expect: IntegerWork SecondMemoryStream
0000000000001230 <main>:
    1230:	push   %rbp
    1231:	push   %r14
    1233:	push   %rbx
    1234:	sub    $0x10,%rsp
    1238:	xor    %ebx,%ebx
    123a:	lea    0x2dff(%rip),%rbp        # 4040 <_ZZ22random_array_10millionvE1X>
    1241:	cs nopw 0x0(%rax,%rax,1)
    124b:	nopl   0x0(%rax,%rax,1)
    1250:	call   1040 <rand@plt>
    1255:	xorps  %xmm0,%xmm0
    1258:	cvtsi2sd %eax,%xmm0
    125c:	divsd  0xda4(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    1264:	movsd  %xmm0,(%rbx,%rbp,1)
    1269:	add    $0x8,%rbx
    126d:	cmp    $0x4c4b400,%rbx
    1274:	jne    1250 <main+0x20>
    1276:	xor    %ebx,%ebx
    1278:	call   1050 <clock@plt>
    127d:	xorpd  %xmm1,%xmm1
    1281:	mov    %rax,%r14
    1284:	lea    0x4c4e1b5(%rip),%rax        # 4c4f440 <other>
    128b:	xor    %ecx,%ecx
    128d:	nopl   (%rax)
    1290:	movsd  (%rbx,%rbp,1),%xmm0
    1295:	addsd  %xmm0,%xmm0
    1299:	add    (%rbx,%rax,1),%rcx
    129d:	addsd  %xmm0,%xmm1
    12a1:	add    $0x8,%rbx
    12a5:	cmp    $0x4c4b400,%rbx
    12ac:	jne    1290 <main+0x60>
    12ae:	movsd  %xmm1,0x8(%rsp)
    12b4:	call   1050 <clock@plt>
    12b9:	mov    $0x1,%ebp
    12be:	cmp    $0xffffffffffffffff,%r14
    12c2:	je     1329 <main+0xf9>
    12c4:	cmp    $0xffffffffffffffff,%rax
    12c8:	je     1329 <main+0xf9>
    12ca:	sub    %r14,%rax
    12cd:	jl     1329 <main+0xf9>
    12cf:	mov    %rax,%rcx
    12d2:	shr    $0x22,%rcx
    12d6:	cmp    $0x7c,%ecx
    12d9:	ja     1329 <main+0xf9>
    12db:	shr    $0x3,%rax
    12df:	movabs $0x20c49ba5e353f7cf,%rcx
    12e9:	mul    %rcx
    12ec:	shr    $0x4,%rdx
    12f0:	movsd  0x8(%rsp),%xmm0
    12f6:	divsd  0xd12(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    12fe:	lea    0xd13(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    1305:	mov    %edx,%esi
    1307:	mov    $0x1,%al
    1309:	call   1030 <printf@plt>
    130e:	test   %eax,%eax
    1310:	js     1329 <main+0xf9>
    1312:	mov    0x2c9f(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    1319:	mov    (%rax),%rdi
    131c:	call   1060 <fclose@plt>
    1321:	xor    %ebp,%ebp
    1323:	test   %eax,%eax
    1325:	setne  %bpl
    1329:	mov    %ebp,%eax
    132b:	add    $0x10,%rsp
    132f:	pop    %rbx
    1330:	pop    %r14
    1332:	pop    %rbp
    1333:	ret
