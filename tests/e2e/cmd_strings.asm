; String commands 12-20: clamps, empty patterns, byte semantics, missing arguments.
; Each call's result is printed with Pln.
; LeftStr clamps its count
    PUSH_S "abc"
    PUSH_N -1
    SYS_N_N LEFT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_N 10
    SYS_N_N LEFT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; a number argument is used in its printed form
    PUSH_N 1.5
    PUSH_N 10
    SYS_N_N LEFT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; RightStr drops the first p bytes
    PUSH_S "hello"
    PUSH_N 2
    SYS_N_N RIGHT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_N 0
    SYS_N_N RIGHT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_N 5
    SYS_N_N RIGHT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; MidStr: count 1 by default, clamped position and count
    PUSH_S "abcdef"
    PUSH_N 2
    SYS_N_N MID_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abcdef"
    PUSH_N 4
    PUSH_N 10
    SYS_N_N MID_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_N -3
    PUSH_N 2
    SYS_N_N MID_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_N 1
    PUSH_N inf
    SYS_N_N MID_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
; InStr
    PUSH_S "abcabc"
    PUSH_S "c"
    PUSH_N 3
    SYS_N_N IN_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_S ""
    SYS_N_N IN_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    PUSH_S "c"
    PUSH_N 99
    SYS_N_N IN_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abcabc"
    PUSH_S "bc"
    SYS_N_N IN_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; ReplaceStr: all occurrences, not rescanned
    PUSH_S "aaa"
    PUSH_S "a"
    PUSH_S "b"
    SYS_N_N REPLACE_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "aa"
    PUSH_S "a"
    PUSH_S "aa"
    SYS_N_N REPLACE_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
; with a start: only the first occurrence from there
    PUSH_S "aaa"
    PUSH_S "a"
    PUSH_S "b"
    PUSH_N 1
    SYS_N_N REPLACE_STR, 4
    PUSH_R r0
    SYS_N_N PLN, 1
; an empty pattern leaves the text
    PUSH_S "abc"
    PUSH_S ""
    PUSH_S "x"
    SYS_N_N REPLACE_STR, 3
    PUSH_R r0
    SYS_N_N PLN, 1
; case conversion touches A-Z and a-z only
    PUSH_S "HeLLo, W\xc4rld!"
    SYS_N_N LOWER_STR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "HeLLo, w\xe4rld!"
    SYS_N_N UPPER_STR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; Chr keeps the low byte; 0 gives the empty text
    PUSH_N 65
    SYS_N_N CHR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 321
    SYS_N_N CHR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N CHR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; codes outside 16 bits wrap the same way
    PUSH_N 196674
    SYS_N_N CHR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N -1e+300
    SYS_N_N CHR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; Asc reads the first byte signed
    PUSH_S "A"
    SYS_N_N ASC, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "\xc8"
    SYS_N_N ASC, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S ""
    SYS_N_N ASC, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; missing arguments read as UNSET, whose text is "Unset"
    SYS_N_N UPPER_STR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N LEFT_STR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N CHR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    END
