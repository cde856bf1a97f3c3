; total = 0; i = 1; while i <= 10 { total = total + i; i = i + 1 }
; Pln("sum " + total); Pln(total / 3 + "")
    MGLOBAL
    MADD_S "total"
    MLOAD_S "total"
    MSET_N 0
    MGLOBAL
    MADD_S "i"
    MLOAD_S "i"
    MSET_N 1
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 10
    LE_R_R r0, r1
    JMPF_R r0, done
    MGLOBAL
    MLOAD_S "total"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "total"
    OPT_LOADSINGLEVARG_R_S r1, "i"
    ADD_R_R r0, r1
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "i"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 1
    ADD_R_R r0, r1
    OPT_MSSP_R r0
    JMP loop
done:
    PUSH_S "sum "
    OPT_LOADSINGLEVARG_R_S r0, "total"
    ADD
    PUSH_R r0
    SYS_N_N PLN, 1
    OPT_LOADSINGLEVARG_R_S r0, "total"
    LOAD_R_N r1, 3
    DIV_R_R r0, r1
    PUSH_R r0
    LOAD_R_S r0, ""
    ADD
    PUSH_R r0
    SYS_N_N PLN, 1
    END
