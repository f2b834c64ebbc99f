# The start reading, copied out of %rax, has its low byte overwritten through %bl before the
# second reading (asm "movb $1, %bl"), so the printed difference is not the readings'.
# g++ 12 -O2 keeps the reading in %rbx.
# The byte write and the copies around it are integer work that feeds nothing in the region.
# expect: ClockReadings IntegerWork
0000000000001080 <main>:
    1080:	push   %rbx
    1081:	sub    $0x10,%rsp
    1085:	call   1260 <_Z22random_array_10millionv>
    108a:	mov    %rax,%rbx
    108d:	call   1030 <clock@plt>
    1092:	pxor   %xmm0,%xmm0
    1096:	mov    %rbx,%rdx
    1099:	lea    0x4c4b400(%rbx),%rcx
    10a0:	movupd (%rdx),%xmm1
    10a4:	add    $0x10,%rdx
    10a8:	addpd  %xmm1,%xmm1
    10ac:	addsd  %xmm1,%xmm0
    10b0:	unpckhpd %xmm1,%xmm1
    10b4:	addsd  %xmm1,%xmm0
    10b8:	cmp    %rdx,%rcx
    10bb:	jne    10a0 <main+0x20>
    10bd:	movsd  %xmm0,0x8(%rsp)
    10c3:	mov    %rax,%rbx
    10c6:	mov    $0x1,%bl
    10c8:	call   1030 <clock@plt>
    10cd:	mov    %rax,%rdx
    10d0:	cmp    $0xffffffffffffffff,%rbx
    10d4:	je     1140 <main+0xc0>
    10d6:	cmp    $0xffffffffffffffff,%rax
    10da:	movsd  0x8(%rsp),%xmm0
    10e0:	je     1140 <main+0xc0>
    10e2:	sub    %rbx,%rax
    10e5:	cmp    %rdx,%rbx
    10e8:	jg     1140 <main+0xc0>
    10ea:	movabs $0x1f3ffffffff,%rdx
    10f4:	cmp    %rax,%rdx
    10f7:	jb     1140 <main+0xc0>
    10f9:	xor    %edx,%edx
    10fb:	mov    $0x3e8,%ecx
    1100:	lea    0xf01(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    1107:	divsd  0xf29(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    110f:	div    %rcx
    1112:	mov    %eax,%esi
    1114:	mov    $0x1,%eax
    1119:	call   1050 <printf@plt>
    111e:	test   %eax,%eax
    1120:	js     1140 <main+0xc0>
    1122:	mov    0x2f17(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    1129:	call   1040 <fclose@plt>
    112e:	test   %eax,%eax
    1130:	setne  %al
    1133:	movzbl %al,%eax
    1136:	jmp    1145 <main+0xc5>
    1138:	nopl   0x0(%rax,%rax,1)
    1140:	mov    $0x1,%eax
    1145:	add    $0x10,%rsp
    1149:	pop    %rbx
    114a:	ret
    114b:	nopl   0x0(%rax,%rax,1)
