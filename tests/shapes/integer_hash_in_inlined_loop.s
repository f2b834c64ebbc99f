# The same hash beside the sum: h = (h ^ i) * 0x9E3779B97F4A7C15; h ^= h >> 29; kept alive by an empty asm;
# clang++ 14 -O2 inlines the loop into main between the readings.
# expect: IntegerWork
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
    1284:	movabs $0x9e3779b97f4a7c15,%rax
    128e:	xor    %ecx,%ecx
    1290:	movsd  0x0(%rbp),%xmm0
    1295:	addsd  %xmm0,%xmm0
    1299:	addsd  %xmm0,%xmm1
    129d:	xor    %rbx,%rcx
    12a0:	imul   %rax,%rcx
    12a4:	mov    %rcx,%rdx
    12a7:	shr    $0x1d,%rdx
    12ab:	xor    %rdx,%rcx
    12ae:	add    $0x1,%rbx
    12b2:	add    $0x8,%rbp
    12b6:	cmp    $0x989680,%rbx
    12bd:	jne    1290 <main+0x60>
    12bf:	movsd  %xmm1,0x8(%rsp)
    12c5:	call   1050 <clock@plt>
    12ca:	mov    $0x1,%ebp
    12cf:	cmp    $0xffffffffffffffff,%r14
    12d3:	je     133a <main+0x10a>
    12d5:	cmp    $0xffffffffffffffff,%rax
    12d9:	je     133a <main+0x10a>
    12db:	sub    %r14,%rax
    12de:	jl     133a <main+0x10a>
    12e0:	mov    %rax,%rcx
    12e3:	shr    $0x22,%rcx
    12e7:	cmp    $0x7c,%ecx
    12ea:	ja     133a <main+0x10a>
    12ec:	shr    $0x3,%rax
    12f0:	movabs $0x20c49ba5e353f7cf,%rcx
    12fa:	mul    %rcx
    12fd:	shr    $0x4,%rdx
    1301:	movsd  0x8(%rsp),%xmm0
    1307:	divsd  0xd01(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    130f:	lea    0xd02(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    1316:	mov    %edx,%esi
    1318:	mov    $0x1,%al
    131a:	call   1030 <printf@plt>
    131f:	test   %eax,%eax
    1321:	js     133a <main+0x10a>
    1323:	mov    0x2c8e(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    132a:	mov    (%rax),%rdi
    132d:	call   1060 <fclose@plt>
    1332:	xor    %ebp,%ebp
    1334:	test   %eax,%eax
    1336:	setne  %bpl
    133a:	mov    %ebp,%eax
    133c:	add    $0x10,%rsp
    1340:	pop    %rbx
    1341:	pop    %r14
    1343:	pop    %rbp
    1344:	ret
