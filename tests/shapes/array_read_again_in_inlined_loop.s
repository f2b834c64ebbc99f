# The same backward second read, clang++ 14 -O2, inlined into main: the second pointer comes from
# before the readings, so the check cannot tell it walks the same array; nothing adds what it loads.
# expect: OtherWorkInTimedRegion SecondMemoryStream
0000000000001210 <main>:
    1210:	push   %rbp
    1211:	push   %r15
    1213:	push   %r14
    1215:	push   %rbx
    1216:	push   %rax
    1217:	xor    %ebx,%ebx
    1219:	lea    0x2e20(%rip),%r15        # 4040 <_ZZ22random_array_10millionvE1X>
    1220:	call   1040 <rand@plt>
    1225:	xorps  %xmm0,%xmm0
    1228:	cvtsi2sd %eax,%xmm0
    122c:	divsd  0xdd4(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    1234:	movsd  %xmm0,(%rbx,%r15,1)
    123a:	add    $0x8,%rbx
    123e:	cmp    $0x4c4b400,%rbx
    1245:	jne    1220 <main+0x10>
    1247:	lea    0x4c4b3f8(%r15),%rbx
    124e:	xor    %ebp,%ebp
    1250:	call   1050 <clock@plt>
    1255:	xorpd  %xmm1,%xmm1
    1259:	mov    %rax,%r14
    125c:	nopl   0x0(%rax)
    1260:	movsd  0x0(%rbp,%r15,1),%xmm0
    1267:	addsd  %xmm0,%xmm0
    126b:	addsd  %xmm0,%xmm1
    126f:	movsd  (%rbx),%xmm0
    1273:	add    $0xfffffffffffffff8,%rbx
    1277:	add    $0x8,%rbp
    127b:	cmp    $0x4c4b400,%rbp
    1282:	jne    1260 <main+0x50>
    1284:	movsd  %xmm1,(%rsp)
    1289:	call   1050 <clock@plt>
    128e:	mov    $0x1,%ebp
    1293:	cmp    $0xffffffffffffffff,%r14
    1297:	je     12fd <main+0xed>
    1299:	cmp    $0xffffffffffffffff,%rax
    129d:	je     12fd <main+0xed>
    129f:	sub    %r14,%rax
    12a2:	jl     12fd <main+0xed>
    12a4:	mov    %rax,%rcx
    12a7:	shr    $0x22,%rcx
    12ab:	cmp    $0x7c,%ecx
    12ae:	ja     12fd <main+0xed>
    12b0:	shr    $0x3,%rax
    12b4:	movabs $0x20c49ba5e353f7cf,%rcx
    12be:	mul    %rcx
    12c1:	shr    $0x4,%rdx
    12c5:	movsd  (%rsp),%xmm0
    12ca:	divsd  0xd3e(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    12d2:	lea    0xd3f(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    12d9:	mov    %edx,%esi
    12db:	mov    $0x1,%al
    12dd:	call   1030 <printf@plt>
    12e2:	test   %eax,%eax
    12e4:	js     12fd <main+0xed>
    12e6:	mov    0x2ccb(%rip),%rax        # 3fb8 <stdout@GLIBC_2.2.5>
    12ed:	mov    (%rax),%rdi
    12f0:	call   1060 <fclose@plt>
    12f5:	xor    %ebp,%ebp
    12f7:	test   %eax,%eax
    12f9:	setne  %bpl
    12fd:	mov    %ebp,%eax
    12ff:	add    $0x8,%rsp
    1303:	pop    %rbx
    1304:	pop    %r14
    1306:	pop    %r15
    1308:	pop    %rbp
    1309:	ret
