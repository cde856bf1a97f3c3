; f(a, b) returns a * b + 1 in r0, called twice through the same CALL_R.
.file "main"
.line 1
    MGLOBAL
    MADD_S "n"
    MLOAD_S "n"
    MSET_N 2
again:
    PUSH_N 6
    PUSH_N 7
    LOAD_R_L r9, f
    CALL_R r9, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    OPT_LOADSINGLEVARG_R_S r0, "n"
    LOAD_R_N r1, 1
    SUB_R_R r0, r1
    MGLOBAL
    MLOAD_S "n"
    MSET_R r0
    JMPT_R r0, again
    END
.file "lib"
.line 10
f:
    MLOCAL
    OPT_LOADPARAM_S "b"
    OPT_LOADPARAM_S "a"
    OPT_LOADSINGLEVAR_R_S r0, "a"
    OPT_LOADSINGLEVAR_R_S r1, "b"
    MUL_R_R r0, r1
    LOAD_R_N r1, 1
    ADD_R_R r0, r1
    RET
