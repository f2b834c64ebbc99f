# The start reading, copied out of %rax, has its low byte overwritten through %bpl before the
# second reading (asm "movb $1, %bpl"), so the printed difference is not the readings'.
# g++ 12 -O2, the reading held in %rbp by a register variable.
# The byte write and the copies around it are integer work that feeds nothing in the region.
# expect: ClockReadings IntegerWork
0000000000001080 <main>:
    1080:	push   %rbp
    1081:	push   %rbx
    1082:	sub    $0x18,%rsp
    1086:	call   1270 <_Z22random_array_10millionv>
    108b:	mov    %rax,%rbx
    108e:	call   1030 <clock@plt>
    1093:	mov    %rbx,%rdx
    1096:	lea    0x4c4b400(%rbx),%rcx
    109d:	pxor   %xmm0,%xmm0
    10a1:	nopl   0x0(%rax)
    10a8:	movupd (%rdx),%xmm1
    10ac:	add    $0x10,%rdx
    10b0:	addpd  %xmm1,%xmm1
    10b4:	addsd  %xmm1,%xmm0
    10b8:	unpckhpd %xmm1,%xmm1
    10bc:	addsd  %xmm1,%xmm0
    10c0:	cmp    %rdx,%rcx
    10c3:	jne    10a8 <main+0x28>
    10c5:	movsd  %xmm0,0x8(%rsp)
    10cb:	mov    %rax,%rbp
    10ce:	mov    $0x1,%bpl
    10d1:	call   1030 <clock@plt>
    10d6:	mov    %rax,%rdx
    10d9:	cmp    $0xffffffffffffffff,%rbp
    10dd:	je     1148 <main+0xc8>
    10df:	cmp    $0xffffffffffffffff,%rax
    10e3:	movsd  0x8(%rsp),%xmm0
    10e9:	je     1148 <main+0xc8>
    10eb:	sub    %rbp,%rax
    10ee:	cmp    %rdx,%rbp
    10f1:	jg     1148 <main+0xc8>
    10f3:	movabs $0x1f3ffffffff,%rdx
    10fd:	cmp    %rax,%rdx
    1100:	jb     1148 <main+0xc8>
    1102:	xor    %edx,%edx
    1104:	mov    $0x3e8,%ecx
    1109:	lea    0xef8(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    1110:	divsd  0xf20(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    1118:	div    %rcx
    111b:	mov    %eax,%esi
    111d:	mov    $0x1,%eax
    1122:	call   1050 <printf@plt>
    1127:	test   %eax,%eax
    1129:	js     1148 <main+0xc8>
    112b:	mov    0x2f0e(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    1132:	call   1040 <fclose@plt>
    1137:	test   %eax,%eax
    1139:	setne  %al
    113c:	movzbl %al,%eax
    113f:	jmp    114d <main+0xcd>
    1141:	nopl   0x0(%rax)
    1148:	mov    $0x1,%eax
    114d:	add    $0x18,%rsp
    1151:	pop    %rbx
    1152:	pop    %rbp
    1153:	ret
    1154:	cs nopw 0x0(%rax,%rax,1)
    115e:	xchg   %ax,%ax
