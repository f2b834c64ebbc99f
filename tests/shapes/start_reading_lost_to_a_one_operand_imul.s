# The start reading lost to a one-operand imul: it writes %rdx:%rax, though
# its only operand is %rdi, so the reading in %rax is gone before it is kept
# on the stack; what is stored there is not the reading, and the difference
# printed is not of the two readings. Written by hand from
# start_reading_kept_on_the_stack.s.
# expect: OtherWorkInTimedRegion StoreInTimedRegion ClockReadings
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    $0x989680,%edi
    1005:	imul   %rdi
    1008:	mov    %rax,0x8(%rsp)
    100f:	call   1200 <_Z4sum2mPKd>
    1014:	movsd  %xmm0,0x10(%rsp)
    1100:	call   1f00 <clock@plt>
    1105:	ret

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
    121f:	ret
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
    1296:	ret
