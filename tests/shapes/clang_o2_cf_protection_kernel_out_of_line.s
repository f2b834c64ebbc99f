# clang++ 14.0.6 -O2 -fno-inline -fcf-protection=full, test_sum.cpp as it is:
# sum2 is called between the readings, starts with endbr64, and pads its
# loop with the two-byte nop objdump prints as xchg %ax,%ax.
# objdump 2.40; main and sum2 kept.
# expect: sound
0000000000001200 <_Z4sum2mPKd>:
    1200:	endbr64
    1204:	test   %rdi,%rdi
    1207:	je     1220 <_Z4sum2mPKd+0x20>
    1209:	lea    -0x1(%rdi),%rcx
    120d:	mov    %edi,%eax
    120f:	and    $0x3,%eax
    1212:	cmp    $0x3,%rcx
    1216:	jae    1224 <_Z4sum2mPKd+0x24>
    1218:	xorpd  %xmm0,%xmm0
    121c:	xor    %ecx,%ecx
    121e:	jmp    1270 <_Z4sum2mPKd+0x70>
    1220:	xorps  %xmm0,%xmm0
    1223:	ret
    1224:	and    $0xfffffffffffffffc,%rdi
    1228:	xorpd  %xmm0,%xmm0
    122c:	xor    %ecx,%ecx
    122e:	xchg   %ax,%ax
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
    1296:	ret
    1297:	nopw   0x0(%rax,%rax,1)

00000000000012a0 <main>:
    12a0:	endbr64
    12a4:	push   %rbx
    12a5:	sub    $0x10,%rsp
    12a9:	call   11b0 <_Z22random_array_10millionv>
    12ae:	call   1050 <clock@plt>
    12b3:	mov    %rax,%rbx
    12b6:	lea    0x2d93(%rip),%rsi        # 4050 <_ZZ22random_array_10millionvE1X>
    12bd:	mov    $0x989680,%edi
    12c2:	call   1200 <_Z4sum2mPKd>
    12c7:	movsd  %xmm0,0x8(%rsp)
    12cd:	call   1050 <clock@plt>
    12d2:	cmp    $0xffffffffffffffff,%rbx
    12d6:	je     136b <main+0xcb>
    12dc:	cmp    $0xffffffffffffffff,%rax
    12e0:	je     136b <main+0xcb>
    12e6:	sub    %rbx,%rax
    12e9:	jl     1353 <main+0xb3>
    12eb:	mov    %rax,%rcx
    12ee:	shr    $0x22,%rcx
    12f2:	cmp    $0x7d,%ecx
    12f5:	jae    1353 <main+0xb3>
    12f7:	shr    $0x3,%rax
    12fb:	movabs $0x20c49ba5e353f7cf,%rcx
    1305:	mul    %rcx
    1308:	shr    $0x4,%rdx
    130c:	movsd  0x8(%rsp),%xmm0
    1312:	divsd  0xcf6(%rip),%xmm0        # 2010 <_IO_stdin_used+0x10>
    131a:	lea    0xd67(%rip),%rdi        # 2088 <_IO_stdin_used+0x88>
    1321:	mov    %edx,%esi
    1323:	mov    $0x1,%al
    1325:	call   1030 <printf@plt>
    132a:	test   %eax,%eax
    132c:	js     1345 <main+0xa5>
    132e:	mov    0x2c7b(%rip),%rax        # 3fb0 <stdout@GLIBC_2.2.5>
    1335:	mov    (%rax),%rdi
    1338:	call   1070 <fclose@plt>
    133d:	mov    %eax,%ecx
    133f:	xor    %eax,%eax
    1341:	test   %ecx,%ecx
    1343:	je     1390 <main+0xf0>
    1345:	lea    0xd61(%rip),%rdi        # 20ad <_IO_stdin_used+0xad>
    134c:	call   1060 <perror@plt>
    1351:	jmp    138b <main+0xeb>
    1353:	mov    0x2c6e(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    135a:	mov    (%rax),%rcx
    135d:	lea    0xce7(%rip),%rdi        # 204b <_IO_stdin_used+0x4b>
    1364:	mov    $0x3c,%esi
    1369:	jmp    1381 <main+0xe1>
    136b:	mov    0x2c56(%rip),%rax        # 3fc8 <stderr@GLIBC_2.2.5>
    1372:	mov    (%rax),%rcx
    1375:	lea    0xc9c(%rip),%rdi        # 2018 <_IO_stdin_used+0x18>
    137c:	mov    $0x32,%esi
    1381:	mov    $0x1,%edx
    1386:	call   1080 <fwrite@plt>
    138b:	mov    $0x1,%eax
    1390:	add    $0x10,%rsp
    1394:	pop    %rbx
    1395:	ret
