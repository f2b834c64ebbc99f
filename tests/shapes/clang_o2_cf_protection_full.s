# clang++ 14.0.6 -O2 -fcf-protection=full, test_sum.cpp as it is: endbr64 at each
# function entry.
# objdump 2.40; main and sum2 kept.
# expect: sound
0000000000001210 <_Z4sum2mPKd>:
    1210:	endbr64
    1214:	test   %rdi,%rdi
    1217:	je     1230 <_Z4sum2mPKd+0x20>
    1219:	lea    -0x1(%rdi),%rcx
    121d:	mov    %edi,%eax
    121f:	and    $0x3,%eax
    1222:	cmp    $0x3,%rcx
    1226:	jae    1234 <_Z4sum2mPKd+0x24>
    1228:	xorpd  %xmm0,%xmm0
    122c:	xor    %ecx,%ecx
    122e:	jmp    1280 <_Z4sum2mPKd+0x70>
    1230:	xorps  %xmm0,%xmm0
    1233:	ret
    1234:	and    $0xfffffffffffffffc,%rdi
    1238:	xorpd  %xmm0,%xmm0
    123c:	xor    %ecx,%ecx
    123e:	xchg   %ax,%ax
    1240:	movsd  (%rsi,%rcx,8),%xmm1
    1245:	movsd  0x8(%rsi,%rcx,8),%xmm2
    124b:	addsd  %xmm1,%xmm1
    124f:	addsd  %xmm0,%xmm1
    1253:	addsd  %xmm2,%xmm2
    1257:	addsd  %xmm1,%xmm2
    125b:	movsd  0x10(%rsi,%rcx,8),%xmm1
    1261:	addsd  %xmm1,%xmm1
    1265:	addsd  %xmm2,%xmm1
    1269:	movsd  0x18(%rsi,%rcx,8),%xmm0
    126f:	addsd  %xmm0,%xmm0
    1273:	addsd  %xmm1,%xmm0
    1277:	add    $0x4,%rcx
    127b:	cmp    %rcx,%rdi
    127e:	jne    1240 <_Z4sum2mPKd+0x30>
    1280:	test   %rax,%rax
    1283:	je     12a6 <_Z4sum2mPKd+0x96>
    1285:	lea    (%rsi,%rcx,8),%rcx
    1289:	xor    %edx,%edx
    128b:	nopl   0x0(%rax,%rax,1)
    1290:	movsd  (%rcx,%rdx,8),%xmm1
    1295:	addsd  %xmm1,%xmm1
    1299:	addsd  %xmm1,%xmm0
    129d:	add    $0x1,%rdx
    12a1:	cmp    %rdx,%rax
    12a4:	jne    1290 <_Z4sum2mPKd+0x80>
    12a6:	ret
    12a7:	nopw   0x0(%rax,%rax,1)

00000000000012b0 <main>:
    12b0:	endbr64
    12b4:	push   %r15
    12b6:	push   %r14
    12b8:	push   %rbx
    12b9:	sub    $0x10,%rsp
    12bd:	xor    %ebx,%ebx
    12bf:	lea    0x2d8a(%rip),%r15        # 4050 <_ZZ22random_array_10millionvE1X>
    12c6:	cs nopw 0x0(%rax,%rax,1)
    12d0:	call   1040 <rand@plt>
    12d5:	xorps  %xmm0,%xmm0
    12d8:	cvtsi2sd %eax,%xmm0
    12dc:	divsd  0xd24(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    12e4:	movsd  %xmm0,(%rbx,%r15,1)
    12ea:	add    $0x8,%rbx
    12ee:	cmp    $0x4c4b400,%rbx
    12f5:	jne    12d0 <main+0x20>
    12f7:	mov    $0x4,%ebx
    12fc:	call   1050 <clock@plt>
    1301:	xorpd  %xmm2,%xmm2
    1305:	mov    %rax,%r14
    1308:	nopl   0x0(%rax,%rax,1)
    1310:	movsd  -0x20(%r15,%rbx,8),%xmm0
    1317:	movsd  -0x18(%r15,%rbx,8),%xmm1
    131e:	addsd  %xmm0,%xmm0
    1322:	addsd  %xmm2,%xmm0
    1326:	addsd  %xmm1,%xmm1
    132a:	addsd  %xmm0,%xmm1
    132e:	movsd  -0x10(%r15,%rbx,8),%xmm0
    1335:	addsd  %xmm0,%xmm0
    1339:	addsd  %xmm1,%xmm0
    133d:	movsd  -0x8(%r15,%rbx,8),%xmm1
    1344:	addsd  %xmm1,%xmm1
    1348:	addsd  %xmm0,%xmm1
    134c:	movsd  (%r15,%rbx,8),%xmm2
    1352:	addsd  %xmm2,%xmm2
    1356:	addsd  %xmm1,%xmm2
    135a:	add    $0x5,%rbx
    135e:	cmp    $0x989684,%rbx
    1365:	jne    1310 <main+0x60>
    1367:	movsd  %xmm2,0x8(%rsp)
    136d:	call   1050 <clock@plt>
    1372:	cmp    $0xffffffffffffffff,%r14
    1376:	je     140b <main+0x15b>
    137c:	cmp    $0xffffffffffffffff,%rax
    1380:	je     140b <main+0x15b>
    1386:	sub    %r14,%rax
    1389:	jl     13f3 <main+0x143>
    138b:	mov    %rax,%rcx
    138e:	shr    $0x22,%rcx
    1392:	cmp    $0x7d,%ecx
    1395:	jae    13f3 <main+0x143>
    1397:	shr    $0x3,%rax
    139b:	movabs $0x20c49ba5e353f7cf,%rcx
    13a5:	mul    %rcx
    13a8:	shr    $0x4,%rdx
    13ac:	movsd  0x8(%rsp),%xmm0
    13b2:	divsd  0xc56(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    13ba:	lea    0xcc7(%rip),%rdi        # 2088 <_IO_stdin_used+0x88>
    13c1:	mov    %edx,%esi
    13c3:	mov    $0x1,%al
    13c5:	call   1030 <printf@plt>
    13ca:	test   %eax,%eax
    13cc:	js     13e5 <main+0x135>
    13ce:	mov    0x2bdb(%rip),%rax        # 3fb0 <stdout@GLIBC_2.2.5>
    13d5:	mov    (%rax),%rdi
    13d8:	call   1070 <fclose@plt>
    13dd:	mov    %eax,%ecx
    13df:	xor    %eax,%eax
    13e1:	test   %ecx,%ecx
    13e3:	je     1430 <main+0x180>
    13e5:	lea    0xcc1(%rip),%rdi        # 20ad <_IO_stdin_used+0xad>
    13ec:	call   1060 <perror@plt>
    13f1:	jmp    142b <main+0x17b>
    13f3:	mov    0x2bce(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    13fa:	mov    (%rax),%rcx
    13fd:	lea    0xc47(%rip),%rdi        # 204b <_IO_stdin_used+0x4b>
    1404:	mov    $0x3c,%esi
    1409:	jmp    1421 <main+0x171>
    140b:	mov    0x2bb6(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    1412:	mov    (%rax),%rcx
    1415:	lea    0xbfc(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    141c:	mov    $0x32,%esi
    1421:	mov    $0x1,%edx
    1426:	call   1080 <fwrite@plt>
    142b:	mov    $0x1,%eax
    1430:	add    $0x10,%rsp
    1434:	pop    %rbx
    1435:	pop    %r14
    1437:	pop    %r15
    1439:	ret
