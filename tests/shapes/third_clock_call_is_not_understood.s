# A third clock call between the two: not one start and one end reading.
# Written by hand.
# expect: ClockReadings
0000000000001000 <main>:
    1000:	call   1f00 <clock@plt>
    1003:	mov    %rax,%r15
    1005:	call   1f00 <clock@plt>
    1100:	call   1f00 <clock@plt>
    1105:	ret
