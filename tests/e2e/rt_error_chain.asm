; A runtime error three calls deep: the position, then each call site from the innermost out; a
; site in the same file as the one before it is written as ",line".
.file "main"
.line 3
    LOAD_R_L r9, outer
.line 4
    CALL_R r9, 1
    END
.file "lib"
.line 20
outer:
    LOAD_R_L r9, inner
.line 21
    CALL_R r9, 1
    RET
.line 30
inner:
    LOAD_R_L r9, innermost
.line 31
    CALL_R r9, 1
    RET
.file "deep"
.line 50
innermost:
    PUSH_S "before"
    SYS_N_N PLN, 1
.line 51
    MGLOBAL
    MLOAD_S "missing"
    PUSH_S "not reached"
    SYS_N_N PLN, 1
    RET
