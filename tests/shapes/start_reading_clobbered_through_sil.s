# The start reading, copied out of %rax, has its low byte overwritten through %sil before the
# second reading (asm "movb $1, %sil"), so the printed difference is not the readings'.
# g++ 12 -O2, the reading moved through %rsi (an "+S" operand), then into %rbx.
# The byte write and the copies around it are integer work that feeds nothing in the region.
# expect: ClockReadings IntegerWork
0000000000001080 <main>:
    1080:	push   %rbx
    1081:	sub    $0x10,%rsp
    1085:	call   1260 <_Z22random_array_10millionv>
    108a:	mov    %rax,%rbx
    108d:	call   1030 <clock@plt>
    1092:	mov    %rbx,%rdx
    1095:	lea    0x4c4b400(%rbx),%rcx
    109c:	pxor   %xmm0,%xmm0
    10a0:	movupd (%rdx),%xmm1
    10a4:	add    $0x10,%rdx
    10a8:	addpd  %xmm1,%xmm1
    10ac:	addsd  %xmm1,%xmm0
    10b0:	unpckhpd %xmm1,%xmm1
    10b4:	addsd  %xmm1,%xmm0
    10b8:	cmp    %rdx,%rcx
    10bb:	jne    10a0 <main+0x20>
    10bd:	movsd  %xmm0,0x8(%rsp)
    10c3:	mov    %rax,%rsi
    10c6:	mov    $0x1,%sil
    10c9:	mov    %rsi,%rbx
    10cc:	call   1030 <clock@plt>
    10d1:	mov    %rax,%rdx
    10d4:	cmp    $0xffffffffffffffff,%rbx
    10d8:	je     1140 <main+0xc0>
    10da:	cmp    $0xffffffffffffffff,%rax
    10de:	movsd  0x8(%rsp),%xmm0
    10e4:	je     1140 <main+0xc0>
    10e6:	sub    %rbx,%rax
    10e9:	cmp    %rdx,%rbx
    10ec:	jg     1140 <main+0xc0>
    10ee:	movabs $0x1f3ffffffff,%rdx
    10f8:	cmp    %rax,%rdx
    10fb:	jb     1140 <main+0xc0>
    10fd:	xor    %edx,%edx
    10ff:	mov    $0x3e8,%ecx
    1104:	lea    0xefd(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    110b:	divsd  0xf25(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    1113:	div    %rcx
    1116:	mov    %eax,%esi
    1118:	mov    $0x1,%eax
    111d:	call   1050 <printf@plt>
    1122:	test   %eax,%eax
    1124:	js     1140 <main+0xc0>
    1126:	mov    0x2f13(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    112d:	call   1040 <fclose@plt>
    1132:	test   %eax,%eax
    1134:	setne  %al
    1137:	movzbl %al,%eax
    113a:	jmp    1145 <main+0xc5>
    113c:	nopl   0x0(%rax)
    1140:	mov    $0x1,%eax
    1145:	add    $0x10,%rsp
    1149:	pop    %rbx
    114a:	ret
    114b:	nopl   0x0(%rax,%rax,1)
