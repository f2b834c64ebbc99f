# g++ -funroll-loops: a count taken modulo the unrolling picks where to
# jump into a run of straight copies of the step, before the loop.
# Written by hand.
# expect: sound
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	pxor   %xmm0,%xmm0
    1009:	cmp    $0x1,%rax
    100d:	je     1020 <main+0x20>
    1010:	movsd  (%r12),%xmm1
    1016:	add    $0x8,%r12
    101a:	addsd  %xmm1,%xmm1
    101e:	addsd  %xmm1,%xmm0
    1020:	movsd  (%r12),%xmm2
    1026:	add    $0x8,%r12
    102a:	addsd  %xmm2,%xmm2
    102e:	addsd  %xmm2,%xmm0
    1032:	cmp    %rbp,%r12
    1035:	je     1070 <main+0x70>
    1040:	movsd  (%r12),%xmm3
    1046:	movsd  0x8(%r12),%xmm4
    104d:	add    $0x10,%r12
    1051:	addsd  %xmm3,%xmm3
    1055:	addsd  %xmm0,%xmm3
    1059:	addsd  %xmm4,%xmm4
    105d:	addsd  %xmm3,%xmm4
    1061:	movapd %xmm4,%xmm0
    1065:	cmp    %rbp,%r12
    1068:	jne    1040 <main+0x40>
    1070:	movsd  %xmm0,0x8(%rsp)
    1100:	call   1f00 <clock@plt>
    1105:	ret
