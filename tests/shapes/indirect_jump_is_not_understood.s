# An indirect jump between the readings: where it goes cannot be followed,
# so neither the region nor the path to the end reading is understood.
# Written by hand.
# expect: NotUnderstood ClockReadings
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	jmp    *%rax
    1100:	call   1f00 <clock@plt>
    1105:	ret
