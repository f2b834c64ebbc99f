# clang++ 14.0.6 -O2, test_sum.cpp as it is, with mnemonics edited by hand to the
# spelling older objdump versions print: callq, retq, jmpq for a near jump,
# nopw %cs:... for cs nopw.
# objdump 2.40; main and sum2 kept.
# expect: sound
0000000000001200 <_Z4sum2mPKd>:
    1200:	test   %rdi,%rdi
    1203:	je     121c <_Z4sum2mPKd+0x1c>
    1205:	lea    -0x1(%rdi),%rcx
    1209:	mov    %edi,%eax
    120b:	and    $0x3,%eax
    120e:	cmp    $0x3,%rcx
    1212:	jae    1220 <_Z4sum2mPKd+0x20>
    1214:	xorpd  %xmm0,%xmm0
    1218:	xor    %ecx,%ecx
    121a:	jmp    1270 <_Z4sum2mPKd+0x70>
    121c:	xorps  %xmm0,%xmm0
    121f:	retq
    1220:	and    $0xfffffffffffffffc,%rdi
    1224:	xorpd  %xmm0,%xmm0
    1228:	xor    %ecx,%ecx
    122a:	nopw   0x0(%rax,%rax,1)
    1230:	movsd  (%rsi,%rcx,8),%xmm1
    1235:	movsd  0x8(%rsi,%rcx,8),%xmm2
    123b:	addsd  %xmm1,%xmm1
    123f:	addsd  %xmm0,%xmm1
    1243:	addsd  %xmm2,%xmm2
    1247:	addsd  %xmm1,%xmm2
    124b:	movsd  0x10(%rsi,%rcx,8),%xmm1
    1251:	addsd  %xmm1,%xmm1
    1255:	addsd  %xmm2,%xmm1
    1259:	movsd  0x18(%rsi,%rcx,8),%xmm0
    125f:	addsd  %xmm0,%xmm0
    1263:	addsd  %xmm1,%xmm0
    1267:	add    $0x4,%rcx
    126b:	cmp    %rcx,%rdi
    126e:	jne    1230 <_Z4sum2mPKd+0x30>
    1270:	test   %rax,%rax
    1273:	je     1296 <_Z4sum2mPKd+0x96>
    1275:	lea    (%rsi,%rcx,8),%rcx
    1279:	xor    %edx,%edx
    127b:	nopl   0x0(%rax,%rax,1)
    1280:	movsd  (%rcx,%rdx,8),%xmm1
    1285:	addsd  %xmm1,%xmm1
    1289:	addsd  %xmm1,%xmm0
    128d:	add    $0x1,%rdx
    1291:	cmp    %rdx,%rax
    1294:	jne    1280 <_Z4sum2mPKd+0x80>
    1296:	retq
    1297:	nopw   0x0(%rax,%rax,1)

00000000000012a0 <main>:
    12a0:	push   %r15
    12a2:	push   %r14
    12a4:	push   %rbx
    12a5:	sub    $0x10,%rsp
    12a9:	xor    %ebx,%ebx
    12ab:	lea    0x2d9e(%rip),%r15        # 4050 <_ZZ22random_array_10millionvE1X>
    12b2:	nopw   %cs:0x0(%rax,%rax,1)
    12bc:	nopl   0x0(%rax)
    12c0:	callq  1040 <rand@plt>
    12c5:	xorps  %xmm0,%xmm0
    12c8:	cvtsi2sd %eax,%xmm0
    12cc:	divsd  0xd34(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    12d4:	movsd  %xmm0,(%rbx,%r15,1)
    12da:	add    $0x8,%rbx
    12de:	cmp    $0x4c4b400,%rbx
    12e5:	jne    12c0 <main+0x20>
    12e7:	mov    $0x4,%ebx
    12ec:	callq  1050 <clock@plt>
    12f1:	xorpd  %xmm2,%xmm2
    12f5:	mov    %rax,%r14
    12f8:	nopl   0x0(%rax,%rax,1)
    1300:	movsd  -0x20(%r15,%rbx,8),%xmm0
    1307:	movsd  -0x18(%r15,%rbx,8),%xmm1
    130e:	addsd  %xmm0,%xmm0
    1312:	addsd  %xmm2,%xmm0
    1316:	addsd  %xmm1,%xmm1
    131a:	addsd  %xmm0,%xmm1
    131e:	movsd  -0x10(%r15,%rbx,8),%xmm0
    1325:	addsd  %xmm0,%xmm0
    1329:	addsd  %xmm1,%xmm0
    132d:	movsd  -0x8(%r15,%rbx,8),%xmm1
    1334:	addsd  %xmm1,%xmm1
    1338:	addsd  %xmm0,%xmm1
    133c:	movsd  (%r15,%rbx,8),%xmm2
    1342:	addsd  %xmm2,%xmm2
    1346:	addsd  %xmm1,%xmm2
    134a:	add    $0x5,%rbx
    134e:	cmp    $0x989684,%rbx
    1355:	jne    1300 <main+0x60>
    1357:	movsd  %xmm2,0x8(%rsp)
    135d:	callq  1050 <clock@plt>
    1362:	cmp    $0xffffffffffffffff,%r14
    1366:	je     13fb <main+0x15b>
    136c:	cmp    $0xffffffffffffffff,%rax
    1370:	je     13fb <main+0x15b>
    1376:	sub    %r14,%rax
    1379:	jl     13e3 <main+0x143>
    137b:	mov    %rax,%rcx
    137e:	shr    $0x22,%rcx
    1382:	cmp    $0x7d,%ecx
    1385:	jae    13e3 <main+0x143>
    1387:	shr    $0x3,%rax
    138b:	movabs $0x20c49ba5e353f7cf,%rcx
    1395:	mul    %rcx
    1398:	shr    $0x4,%rdx
    139c:	movsd  0x8(%rsp),%xmm0
    13a2:	divsd  0xc66(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    13aa:	lea    0xcd7(%rip),%rdi        # 2088 <_IO_stdin_used+0x88>
    13b1:	mov    %edx,%esi
    13b3:	mov    $0x1,%al
    13b5:	callq  1030 <printf@plt>
    13ba:	test   %eax,%eax
    13bc:	js     13d5 <main+0x135>
    13be:	mov    0x2beb(%rip),%rax        # 3fb0 <stdout@GLIBC_2.2.5>
    13c5:	mov    (%rax),%rdi
    13c8:	callq  1070 <fclose@plt>
    13cd:	mov    %eax,%ecx
    13cf:	xor    %eax,%eax
    13d1:	test   %ecx,%ecx
    13d3:	je     1420 <main+0x180>
    13d5:	lea    0xcd1(%rip),%rdi        # 20ad <_IO_stdin_used+0xad>
    13dc:	callq  1060 <perror@plt>
    13e1:	jmp    141b <main+0x17b>
    13e3:	mov    0x2bde(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    13ea:	mov    (%rax),%rcx
    13ed:	lea    0xc57(%rip),%rdi        # 204b <_IO_stdin_used+0x4b>
    13f4:	mov    $0x3c,%esi
    13f9:	jmp    1411 <main+0x171>
    13fb:	mov    0x2bc6(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    1402:	mov    (%rax),%rcx
    1405:	lea    0xc0c(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    140c:	mov    $0x32,%esi
    1411:	mov    $0x1,%edx
    1416:	callq  1080 <fwrite@plt>
    141b:	mov    $0x1,%eax
    1420:	add    $0x10,%rsp
    1424:	pop    %rbx
    1425:	pop    %r14
    1427:	pop    %r15
    1429:	retq
