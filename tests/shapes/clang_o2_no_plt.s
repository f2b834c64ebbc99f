# clang++ 14.0.6 -O2 -fno-plt, test_sum.cpp as it is: every library call goes through
# the GOT (call *...(%rip)) and objdump names the function only in its comment.
# objdump 2.40; main and sum2 kept.
# expect: sound
00000000000011b0 <_Z4sum2mPKd>:
    11b0:	test   %rdi,%rdi
    11b3:	je     11cc <_Z4sum2mPKd+0x1c>
    11b5:	lea    -0x1(%rdi),%rcx
    11b9:	mov    %edi,%eax
    11bb:	and    $0x3,%eax
    11be:	cmp    $0x3,%rcx
    11c2:	jae    11d0 <_Z4sum2mPKd+0x20>
    11c4:	xorpd  %xmm0,%xmm0
    11c8:	xor    %ecx,%ecx
    11ca:	jmp    1220 <_Z4sum2mPKd+0x70>
    11cc:	xorps  %xmm0,%xmm0
    11cf:	ret
    11d0:	and    $0xfffffffffffffffc,%rdi
    11d4:	xorpd  %xmm0,%xmm0
    11d8:	xor    %ecx,%ecx
    11da:	nopw   0x0(%rax,%rax,1)
    11e0:	movsd  (%rsi,%rcx,8),%xmm1
    11e5:	movsd  0x8(%rsi,%rcx,8),%xmm2
    11eb:	addsd  %xmm1,%xmm1
    11ef:	addsd  %xmm0,%xmm1
    11f3:	addsd  %xmm2,%xmm2
    11f7:	addsd  %xmm1,%xmm2
    11fb:	movsd  0x10(%rsi,%rcx,8),%xmm1
    1201:	addsd  %xmm1,%xmm1
    1205:	addsd  %xmm2,%xmm1
    1209:	movsd  0x18(%rsi,%rcx,8),%xmm0
    120f:	addsd  %xmm0,%xmm0
    1213:	addsd  %xmm1,%xmm0
    1217:	add    $0x4,%rcx
    121b:	cmp    %rcx,%rdi
    121e:	jne    11e0 <_Z4sum2mPKd+0x30>
    1220:	test   %rax,%rax
    1223:	je     1246 <_Z4sum2mPKd+0x96>
    1225:	lea    (%rsi,%rcx,8),%rcx
    1229:	xor    %edx,%edx
    122b:	nopl   0x0(%rax,%rax,1)
    1230:	movsd  (%rcx,%rdx,8),%xmm1
    1235:	addsd  %xmm1,%xmm1
    1239:	addsd  %xmm1,%xmm0
    123d:	add    $0x1,%rdx
    1241:	cmp    %rdx,%rax
    1244:	jne    1230 <_Z4sum2mPKd+0x80>
    1246:	ret
    1247:	nopw   0x0(%rax,%rax,1)

0000000000001250 <main>:
    1250:	push   %r15
    1252:	push   %r14
    1254:	push   %rbx
    1255:	sub    $0x10,%rsp
    1259:	xor    %ebx,%ebx
    125b:	mov    0x2d2e(%rip),%r14        # 3f90 <rand@GLIBC_2.2.5>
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
    1295:	mov    $0x4,%ebx
    129a:	call   *0x2d00(%rip)        # 3fa0 <clock@GLIBC_2.2.5>
    12a0:	xorpd  %xmm2,%xmm2
    12a4:	mov    %rax,%r14
    12a7:	nopw   0x0(%rax,%rax,1)
    12b0:	movsd  -0x20(%r15,%rbx,8),%xmm0
    12b7:	movsd  -0x18(%r15,%rbx,8),%xmm1
    12be:	addsd  %xmm0,%xmm0
    12c2:	addsd  %xmm2,%xmm0
    12c6:	addsd  %xmm1,%xmm1
    12ca:	addsd  %xmm0,%xmm1
    12ce:	movsd  -0x10(%r15,%rbx,8),%xmm0
    12d5:	addsd  %xmm0,%xmm0
    12d9:	addsd  %xmm1,%xmm0
    12dd:	movsd  -0x8(%r15,%rbx,8),%xmm1
    12e4:	addsd  %xmm1,%xmm1
    12e8:	addsd  %xmm0,%xmm1
    12ec:	movsd  (%r15,%rbx,8),%xmm2
    12f2:	addsd  %xmm2,%xmm2
    12f6:	addsd  %xmm1,%xmm2
    12fa:	add    $0x5,%rbx
    12fe:	cmp    $0x989684,%rbx
    1305:	jne    12b0 <main+0x60>
    1307:	movsd  %xmm2,0x8(%rsp)
    130d:	call   *0x2c8d(%rip)        # 3fa0 <clock@GLIBC_2.2.5>
    1313:	cmp    $0xffffffffffffffff,%r14
    1317:	je     13af <main+0x15f>
    131d:	cmp    $0xffffffffffffffff,%rax
    1321:	je     13af <main+0x15f>
    1327:	sub    %r14,%rax
    132a:	jl     1397 <main+0x147>
    132c:	mov    %rax,%rcx
    132f:	shr    $0x22,%rcx
    1333:	cmp    $0x7d,%ecx
    1336:	jae    1397 <main+0x147>
    1338:	shr    $0x3,%rax
    133c:	movabs $0x20c49ba5e353f7cf,%rcx
    1346:	mul    %rcx
    1349:	shr    $0x4,%rdx
    134d:	movsd  0x8(%rsp),%xmm0
    1353:	divsd  0xcb5(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    135b:	lea    0xd26(%rip),%rdi        # 2088 <_IO_stdin_used+0x88>
    1362:	mov    %edx,%esi
    1364:	mov    $0x1,%al
    1366:	call   *0x2c14(%rip)        # 3f80 <printf@GLIBC_2.2.5>
    136c:	test   %eax,%eax
    136e:	js     1388 <main+0x138>
    1370:	mov    0x2c11(%rip),%rax        # 3f88 <stdout@GLIBC_2.2.5>
    1377:	mov    (%rax),%rdi
    137a:	call   *0x2c38(%rip)        # 3fb8 <fclose@GLIBC_2.2.5>
    1380:	mov    %eax,%ecx
    1382:	xor    %eax,%eax
    1384:	test   %ecx,%ecx
    1386:	je     13d5 <main+0x185>
    1388:	lea    0xd1e(%rip),%rdi        # 20ad <_IO_stdin_used+0xad>
    138f:	call   *0x2c1b(%rip)        # 3fb0 <perror@GLIBC_2.2.5>
    1395:	jmp    13d0 <main+0x180>
    1397:	mov    0x2c22(%rip),%rax        # 3fc0 <stderr@GLIBC_2.2.5>
    139e:	mov    (%rax),%rcx
    13a1:	lea    0xca3(%rip),%rdi        # 204b <_IO_stdin_used+0x4b>
    13a8:	mov    $0x3c,%esi
    13ad:	jmp    13c5 <main+0x175>
    13af:	mov    0x2c0a(%rip),%rax        # 3fc0 <stderr@GLIBC_2.2.5>
    13b6:	mov    (%rax),%rcx
    13b9:	lea    0xc58(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    13c0:	mov    $0x32,%esi
    13c5:	mov    $0x1,%edx
    13ca:	call   *0x2c10(%rip)        # 3fe0 <fwrite@GLIBC_2.2.5>
    13d0:	mov    $0x1,%eax
    13d5:	add    $0x10,%rsp
    13d9:	pop    %rbx
    13da:	pop    %r14
    13dc:	pop    %r15
    13de:	ret
