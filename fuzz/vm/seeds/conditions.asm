; The compiler's conditions: a comparison with a constant, then JMPF_R on its result, reading a
; global (while i < 5), a local (if n < 2, in a recursive fib) and a field under the cursor.
    MGLOBAL
    MADD_S "i"
    MLOAD_S "i"
    MSET_N 0
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 5
    LT
    JMPF_R r0, done
    MGLOBAL
    OPT_LOADSINGLEVAR_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 3
    GE
    JMPF_R r0, small
    PUSH_N 6
    LOAD_R_L r9, fib
    CALL_R r9, 1
    PUSH_R r0
    SYS_N_N PLN, 1
small:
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
    END
fib:
    MLOCAL
    OPT_LOADPARAM_S "n"
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    PUSH_R r0
    LOAD_R_N r0, 2
    LT
    JMPF_R r0, recurse
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    RET
recurse:
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    PUSH_R r0
    LOAD_R_N r0, 1
    SUB
    PUSH_R r0
    LOAD_R_L r9, fib
    CALL_R r9, 1
    PUSH_R r0
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    PUSH_R r0
    LOAD_R_N r0, 2
    SUB
    PUSH_R r0
    LOAD_R_L r9, fib
    CALL_R r9, 1
    ADD
    RET
