; Churn of short-lived small tables that point at each other (a cycle per iteration).
;   i = 0  s = 0
;   while i < 200000 {
;     a = {}  b = {}
;     a.v = i  b.v = i % 3
;     a.other = b  b.other = a
;     s = s + a.other.v + b.other.v
;     i = i + 1
;   }
;   Pln(s)
    MGLOBAL
    MPUSH
    OPT_MALS_S "i"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "s"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MADD_S "a"
    MADD_S "b"
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 200000
    LT
    JMPF_R r0, done
    ; a = {}  b = {}
    MGLOBAL
    MLOAD_S "a"
    MPUSH
    NEWTBL_R r0
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "b"
    MPUSH
    NEWTBL_R r0
    OPT_MSSP_R r0
    ; a.v = i
    MGLOBAL
    MLOAD_S "a"
    MPUSH
    OPT_MALS_S "v"
    OPT_LOADSINGLEVARG_R_S r0, "i"
    OPT_MSSP_R r0
    ; b.v = i % 3
    MGLOBAL
    MLOAD_S "b"
    MPUSH
    OPT_MALS_S "v"
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 3
    MOD
    OPT_MSSP_R r0
    ; a.other = b
    MGLOBAL
    MLOAD_S "a"
    MPUSH
    OPT_MALS_S "other"
    OPT_LOADSINGLEVARG_R_S r0, "b"
    OPT_MSSP_R r0
    ; b.other = a
    MGLOBAL
    MLOAD_S "b"
    MPUSH
    OPT_MALS_S "other"
    OPT_LOADSINGLEVARG_R_S r0, "a"
    OPT_MSSP_R r0
    ; s = s + a.other.v + b.other.v
    MGLOBAL
    MLOAD_S "s"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "s"
    PUSH_R r0
    MGLOBAL
    MLOAD_S "a"
    MLOAD_S "other"
    OPT_LOADSINGLEVAR_R_S r0, "v"
    ADD
    PUSH_R r0
    MGLOBAL
    MLOAD_S "b"
    MLOAD_S "other"
    OPT_LOADSINGLEVAR_R_S r0, "v"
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
    OPT_LOADSINGLEVARG_R_S r0, "s"
    PUSH_R r0
    SYS_N_N PLN, 1
    END
