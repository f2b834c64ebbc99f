# The start reading moved through %rsi by an empty asm ("+S" operand) and then into %rbx before
# the second reading: nothing overwrites it. g++ 12 -O2.
# expect: sound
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
    10c6:	nop
    10c7:	mov    %rsi,%rbx
    10ca:	call   1030 <clock@plt>
    10cf:	mov    %rax,%rdx
    10d2:	cmp    $0xffffffffffffffff,%rbx
    10d6:	je     1140 <main+0xc0>
    10d8:	cmp    $0xffffffffffffffff,%rax
    10dc:	movsd  0x8(%rsp),%xmm0
    10e2:	je     1140 <main+0xc0>
    10e4:	sub    %rbx,%rax
    10e7:	cmp    %rdx,%rbx
    10ea:	jg     1140 <main+0xc0>
    10ec:	movabs $0x1f3ffffffff,%rdx
    10f6:	cmp    %rax,%rdx
    10f9:	jb     1140 <main+0xc0>
    10fb:	xor    %edx,%edx
    10fd:	mov    $0x3e8,%ecx
    1102:	lea    0xeff(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    1109:	divsd  0xf27(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    1111:	div    %rcx
    1114:	mov    %eax,%esi
    1116:	mov    $0x1,%eax
    111b:	call   1050 <printf@plt>
    1120:	test   %eax,%eax
    1122:	js     1140 <main+0xc0>
    1124:	mov    0x2f15(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    112b:	call   1040 <fclose@plt>
    1130:	test   %eax,%eax
    1132:	setne  %al
    1135:	movzbl %al,%eax
    1138:	jmp    1145 <main+0xc5>
    113a:	nopw   0x0(%rax,%rax,1)
    1140:	mov    $0x1,%eax
    1145:	add    $0x10,%rsp
    1149:	pop    %rbx
    114a:	ret
    114b:	nopl   0x0(%rax,%rax,1)
