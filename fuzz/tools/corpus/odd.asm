.string "a\x00"
.line 3 @-1
x: JMP x
.op 7, #1, 0x100000000, 5
