# The program's kernel, g++ 12 -O2 -march=x86-64 -mtune=generic, inlined into main, with every form
# of nop objdump prints (old spellings and prefixes included) pasted in as the first instructions
# after the start reading; main's later addresses and jump targets are moved up by 0x40 to make room.
# expect: sound
0000000000001080 <main>:
    1080:	push   %rbp
    1081:	push   %rbx
    1082:	sub    $0x18,%rsp
    1086:	call   1260 <_Z22random_array_10millionv>
    108b:	mov    %rax,%rbx
    108e:	call   1030 <clock@plt>
    1093:	nop
    1097:	xchg   %ax,%ax
    109b:	nopl   (%rax)
    109f:	nopl   0x0(%rax)
    10a3:	nopw   0x0(%rax,%rax,1)
    10a7:	nopl   0x0(%rax,%rax,1)
    10ab:	cs nopw 0x0(%rax,%rax,1)
    10af:	data16 cs nopw 0x0(%rax,%rax,1)
    10b3:	data16 data16 data16 cs nopw 0x0(%rax,%rax,1)
    10b7:	nopw   %cs:0x0(%rax,%rax,1)
    10bb:	data16 nopw %cs:0x0(%rax,%rax,1)
    10bf:	endbr64
    10d3:	lea    0x4c4b400(%rbx),%rdx
    10da:	pxor   %xmm0,%xmm0
    10de:	mov    %rax,%rbp
    10e1:	mov    %rbx,%rax
    10e4:	nopl   0x0(%rax)
    10e8:	movupd (%rax),%xmm1
    10ec:	add    $0x10,%rax
    10f0:	addpd  %xmm1,%xmm1
    10f4:	addsd  %xmm1,%xmm0
    10f8:	unpckhpd %xmm1,%xmm1
    10fc:	addsd  %xmm1,%xmm0
    1100:	cmp    %rax,%rdx
    1103:	jne    10e8 <main+0x68>
    1105:	movsd  %xmm0,0x8(%rsp)
    110b:	call   1030 <clock@plt>
    1110:	mov    %rax,%rdx
    1113:	cmp    $0xffffffffffffffff,%rbp
    1117:	je     1180 <main+0x100>
    1119:	cmp    $0xffffffffffffffff,%rax
    111d:	movsd  0x8(%rsp),%xmm0
    1123:	je     1180 <main+0x100>
    1125:	sub    %rbp,%rax
    1128:	cmp    %rdx,%rbp
    112b:	jg     1180 <main+0x100>
    112d:	movabs $0x1f3ffffffff,%rdx
    1137:	cmp    %rax,%rdx
    113a:	jb     1180 <main+0x100>
    113c:	xor    %edx,%edx
    113e:	mov    $0x3e8,%ecx
    1143:	lea    0xefe(%rip),%rdi        # 2008 <_IO_stdin_used+0x8>
    114a:	divsd  0xf26(%rip),%xmm0        # 2038 <_IO_stdin_used+0x38>
    1152:	div    %rcx
    1155:	mov    %eax,%esi
    1157:	mov    $0x1,%eax
    115c:	call   1050 <printf@plt>
    1161:	test   %eax,%eax
    1163:	js     1180 <main+0x100>
    1165:	mov    0x2f14(%rip),%rdi        # 4040 <stdout@GLIBC_2.2.5>
    116c:	call   1040 <fclose@plt>
    1171:	test   %eax,%eax
    1173:	setne  %al
    1176:	movzbl %al,%eax
    1179:	jmp    1185 <main+0x105>
    117b:	nopl   0x0(%rax,%rax,1)
    1180:	mov    $0x1,%eax
    1185:	add    $0x18,%rsp
    1189:	pop    %rbx
    118a:	pop    %rbp
    118b:	ret
    118c:	nopl   0x0(%rax)
