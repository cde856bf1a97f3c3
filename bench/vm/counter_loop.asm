; Counter loop over global variables.
;   i = 0  sum = 0
;   while i < 2000000 { sum = sum + i % 7; i = i + 1 }
;   Pln(sum)
    MGLOBAL
    MPUSH
    OPT_MALS_S "i"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "sum"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 2000000
    LT
    JMPF_R r0, done
    ; sum = sum + i % 7
    MGLOBAL
    MLOAD_S "sum"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "sum"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 7
    MOD_R_R r0, r1
    ADD
    OPT_MSSP_R r0
    ; i = i + 1
    MGLOBAL
    MLOAD_S "i"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 1
    ADD
    OPT_MSSP_R r0
    JMP loop
done:
    OPT_LOADSINGLEVARG_R_S r0, "sum"
    PUSH_R r0
    SYS_N_N PLN, 1
    END
