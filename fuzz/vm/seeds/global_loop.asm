    MGLOBAL
    MADD_S "i"
    MLOAD_S "i"
    MSET_N 0
loop:
    MGLOBAL
    MLOAD_S "i"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 1
    ADD_R_R r0, r1
    OPT_MSSP_R r0
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 50
    LT_R_R r0, r1
    JMPT_R r0, loop
    END
