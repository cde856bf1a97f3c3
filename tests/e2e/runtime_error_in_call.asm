; A runtime error inside a subroutine names its own position and the call site, and the run
; ends with status 1 after printing "(renv) <error>". Nothing after the error runs.
.file "main"
.line 6
    LOAD_R_L r1, sub
.line 7
    CALL_R r1, 1
    PUSH_S "not reached"
    SYS_N_N PLN, 1
    END
.file "lib"
.line 40
sub:
    MLOCAL
    POP_R r0
    RET
