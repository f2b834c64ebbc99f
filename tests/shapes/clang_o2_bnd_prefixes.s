# clang++ 14.0.6 -O2 -S of test_sum.cpp, with a bnd prefix added by hand to every
# call, ret and jump of main and sum2 (as MPX builds emitted them), then
# assembled by GNU as.
# objdump 2.40; main and sum2 kept.
# expect: sound
0000000000001200 <_Z4sum2mPKd>:
    1200:	test   %rdi,%rdi
    1203:	bnd je 121f <_Z4sum2mPKd+0x1f>
    1206:	lea    -0x1(%rdi),%rcx
    120a:	mov    %edi,%eax
    120c:	and    $0x3,%eax
    120f:	cmp    $0x3,%rcx
    1213:	bnd jae 1223 <_Z4sum2mPKd+0x23>
    1216:	xorpd  %xmm0,%xmm0
    121a:	xor    %ecx,%ecx
    121c:	bnd jmp 1271 <_Z4sum2mPKd+0x71>
    121f:	xorps  %xmm0,%xmm0
    1222:	ret
    1223:	and    $0xfffffffffffffffc,%rdi
    1227:	xorpd  %xmm0,%xmm0
    122b:	xor    %ecx,%ecx
    122d:	nopl   (%rax)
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
    126e:	bnd jne 1230 <_Z4sum2mPKd+0x30>
    1271:	test   %rax,%rax
    1274:	bnd je 1297 <_Z4sum2mPKd+0x97>
    1277:	lea    (%rsi,%rcx,8),%rcx
    127b:	xor    %edx,%edx
    127d:	nopl   (%rax)
    1280:	movsd  (%rcx,%rdx,8),%xmm1
    1285:	addsd  %xmm1,%xmm1
    1289:	addsd  %xmm1,%xmm0
    128d:	add    $0x1,%rdx
    1291:	cmp    %rdx,%rax
    1294:	bnd jne 1280 <_Z4sum2mPKd+0x80>
    1297:	ret
    1298:	nopl   0x0(%rax,%rax,1)

00000000000012a0 <main>:
    12a0:	push   %r15
    12a2:	push   %r14
    12a4:	push   %rbx
    12a5:	sub    $0x10,%rsp
    12a9:	xor    %ebx,%ebx
    12ab:	lea    0x2d9e(%rip),%r15        # 4050 <_ZZ22random_array_10millionvE1X>
    12b2:	data16 cs nopw 0x0(%rax,%rax,1)
    12bd:	nopl   (%rax)
    12c0:	call   1040 <rand@plt>
    12c5:	xorps  %xmm0,%xmm0
    12c8:	cvtsi2sd %eax,%xmm0
    12cc:	divsd  0xd34(%rip),%xmm0        # 2008 <_IO_stdin_used+0x8>
    12d4:	movsd  %xmm0,(%rbx,%r15,1)
    12da:	add    $0x8,%rbx
    12de:	cmp    $0x4c4b400,%rbx
    12e5:	bnd jne 12c0 <main+0x20>
    12e8:	mov    $0x4,%ebx
    12ed:	call   1050 <clock@plt>
    12f2:	xorpd  %xmm2,%xmm2
    12f6:	mov    %rax,%r14
    12f9:	nopl   0x0(%rax)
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
    1355:	bnd jne 1300 <main+0x60>
    1358:	movsd  %xmm2,0x8(%rsp)
    135e:	call   1050 <clock@plt>
    1363:	cmp    $0xffffffffffffffff,%r14
    1367:	bnd je 1404 <main+0x164>
    136e:	cmp    $0xffffffffffffffff,%rax
    1372:	bnd je 1404 <main+0x164>
    1379:	sub    %r14,%rax
    137c:	bnd jl 13eb <main+0x14b>
    137f:	mov    %rax,%rcx
    1382:	shr    $0x22,%rcx
    1386:	cmp    $0x7d,%ecx
    1389:	bnd jae 13eb <main+0x14b>
    138c:	shr    $0x3,%rax
    1390:	movabs $0x20c49ba5e353f7cf,%rcx
    139a:	mul    %rcx
    139d:	shr    $0x4,%rdx
    13a1:	movsd  0x8(%rsp),%xmm0
    13a7:	divsd  0xc61(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    13af:	lea    0xcd2(%rip),%rdi        # 2088 <_IO_stdin_used+0x88>
    13b6:	mov    %edx,%esi
    13b8:	mov    $0x1,%al
    13ba:	call   1030 <printf@plt>
    13bf:	test   %eax,%eax
    13c1:	bnd js 13dc <main+0x13c>
    13c4:	mov    0x2be5(%rip),%rax        # 3fb0 <stdout@GLIBC_2.2.5>
    13cb:	mov    (%rax),%rdi
    13ce:	call   1070 <fclose@plt>
    13d3:	mov    %eax,%ecx
    13d5:	xor    %eax,%eax
    13d7:	test   %ecx,%ecx
    13d9:	bnd je 1429 <main+0x189>
    13dc:	lea    0xcca(%rip),%rdi        # 20ad <_IO_stdin_used+0xad>
    13e3:	call   1060 <perror@plt>
    13e8:	bnd jmp 1424 <main+0x184>
    13eb:	mov    0x2bd6(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    13f2:	mov    (%rax),%rcx
    13f5:	lea    0xc4f(%rip),%rdi        # 204b <_IO_stdin_used+0x4b>
    13fc:	mov    $0x3c,%esi
    1401:	bnd jmp 141a <main+0x17a>
    1404:	mov    0x2bbd(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    140b:	mov    (%rax),%rcx
    140e:	lea    0xc03(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    1415:	mov    $0x32,%esi
    141a:	mov    $0x1,%edx
    141f:	call   1080 <fwrite@plt>
    1424:	mov    $0x1,%eax
    1429:	add    $0x10,%rsp
    142d:	pop    %rbx
    142e:	pop    %r14
    1430:	pop    %r15
    1432:	ret
