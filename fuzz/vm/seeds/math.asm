    LOAD_R_N r0, 2
    SQRT_R r0
    LOAD_R_N r1, -7
    LOAD_R_N r2, 3
    MOD_R_R r1, r2
    LOAD_R_N r3, 1
    LOAD_R_N r4, 0
    DIV_R_R r3, r4
    ATAN2_R_R r3, r0
    POW_R_R r0, r2
    FLOOR_R r0
    ROUND_R r1
    NEG_R r4
    INT_R r4
    MIN_R_R r0, r1
    MAX_R_R r2, r3
    PUSH_R r4
    SYS_N_N PLN, 1
    PUSH_N nan
    LOAD_R_N r0, inf
    EQ
    SDUMP
    END
