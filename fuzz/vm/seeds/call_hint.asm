; Calls asking for huge local tables: once returning, then recursing to the frame limit. The
; tables get exactly the buckets asked for: the first is more than the fuzzer lets anyone allocate
; and ends the run with "Out of memory (BC_CALL_R)"; unused buckets cost no memory (the fuzzer
; once ran out of it here).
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
