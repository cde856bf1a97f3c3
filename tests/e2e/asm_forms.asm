; The assembler's shorthand forms in a whole program: SYS calls with every kind of argument,
; constants (defined, chained, built-in, in an included file), hexadecimal numbers and an included
; subroutine library found beside this file.
.include "asm_forms/strings.asm"
.const TITLE "forms"
.const COUNT 0x3
.const LIMIT COUNT
    SYS PLN TITLE
    SYS UPPER_STR "shout"
    SYS PLN r0
    LOAD_R_N r1, COUNT
    SYS PLN r1
    SYS MID_STR "abcdef", 0x2, LIMIT       ; "cde"
    SYS PLN r0
    SYS PLN BACKBUFFER
    SYS PLN VK_ESCAPE
    ; TYPEOF gives the value types the built-in constants name.
    LOAD_R_S r2, GREETING
    TYPEOF_R_R r3, r2
    LOAD_R_N r4, T_STR
    EQ_R_R r3, r4
    JMPF_R r3, wrong
    LOAD_R_L r9, shout_twice
    PUSH_S "twice"
    CALL_R r9, 1
    SYS PLN r0
    END
wrong:
    SYS PLN "T_STR is not the string type"
    END
