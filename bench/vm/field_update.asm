; Object field updates.
;   t = {}  t.x = 0  t.y = 1  i = 0
;   while i < 1000000 { t.x = t.x + t.y; t.y = t.y % 7 + 1; i = i + 1 }
;   Pln(t.x)
    MGLOBAL
    MPUSH
    OPT_MALS_S "t"
    NEWTBL_R r0
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "t"
    MPUSH
    OPT_MALS_S "x"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "t"
    MPUSH
    OPT_MALS_S "y"
    LOAD_R_N r0, 1
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "i"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 1000000
    LT
    JMPF_R r0, done
    ; t.x = t.x + t.y
    MGLOBAL
    MLOAD_S "t"
    MLOAD_S "x"
    MPUSH
    MGLOBAL
    MLOAD_S "t"
    OPT_LOADSINGLEVAR_R_S r0, "x"
    PUSH_R r0
    MGLOBAL
    MLOAD_S "t"
    OPT_LOADSINGLEVAR_R_S r0, "y"
    ADD
    OPT_MSSP_R r0
    ; t.y = t.y % 7 + 1
    MGLOBAL
    MLOAD_S "t"
    MLOAD_S "y"
    MPUSH
    MGLOBAL
    MLOAD_S "t"
    OPT_LOADSINGLEVAR_R_S r0, "y"
    LOAD_R_N r1, 7
    MOD_R_R r0, r1
    PUSH_R r0
    LOAD_R_N r0, 1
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
    MGLOBAL
    MLOAD_S "t"
    OPT_LOADSINGLEVAR_R_S r0, "x"
    PUSH_R r0
    SYS_N_N PLN, 1
    END
