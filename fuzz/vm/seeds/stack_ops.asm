    PUSH_N 1
    PUSH_S "two"
    PUSH_L top
top:
    LOAD_R_N r0, 5
    SWAP_R r0
    POP_R r1
    OPT_MOVEPOP_R_R r2, r3
    MSTACK
    MSET_N 9
    TESTEQ_R_R r0, r1
    JMPT top
    PUSH_N 3
    LOAD_R_N r0, 4
    LT
    OR
    RTE_R r0
    END
