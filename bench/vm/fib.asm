; Recursive Fibonacci with a local parameter; the result comes back in r0.
;   function fib(n) { if n < 2 { return n } return fib(n - 1) + fib(n - 2) }
;   Pln(fib(27))
    PUSH_N 27
    LOAD_R_L r9, fib
    CALL_R r9, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    END

fib:
    MLOCAL
    OPT_LOADPARAM_S "n"
    ; if n < 2
    OPT_LOADSINGLEVAR_R_S r0, "n"
    PUSH_R r0
    LOAD_R_N r0, 2
    LT
    JMPF_R r0, recurse
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    RET
recurse:
    ; fib(n - 1), kept on the stack while fib(n - 2) runs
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
