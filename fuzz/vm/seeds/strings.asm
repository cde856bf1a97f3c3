    LOAD_R_S r0, "abc"
    LOAD_R_N r1, 2.5
    ADD_R_R r0, r1
    LEN_R_R r2, r0
    PUSH_R r0
    PUSH_N 2
    SYS_N_N LEFT_STR, 2
    PUSH_R r0
    SYS_N_N UPPER_STR, 1
    PUSH_R r0
    PUSH_S ","
    SYS_N_N SPLIT_STR, 2
    LOAD_R_S r3, "10"
    LOAD_R_S r4, "9"
    LT_R_R r3, r4
    STR_R r3
    NUM_R_R r5, r4
    PUSH_S "x\x00y"
    SYS_N_N PLN, 1
    END
