; Calls asking for huge local tables: once returning, then recursing to the frame limit. The
; loader caps the hints, so this takes little memory (the fuzzer once ran out of it here).
.file "main"
.line 1
    LOAD_R_L r9, leaf
    CALL_R r9, 1616969729
    LOAD_R_L r9, f
f:  CALL_R r9, 65536
    END
leaf:
    MLOCAL
    MADD_S "n"
    RET
