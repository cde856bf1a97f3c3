; fib(n) as the compiler emits it: the parameter taken at the call, n < 2 read under the cursor the
; parameter left (conditions.asm moves it to the locals first), the leaf's return of n,
; fib(n - 1), its result kept on the stack over fib(n - 2), the return of the sum.
.file "main"
.line 1
    PUSH_N 7
    LOAD_R_L r9, fib
    CALL_R r9, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    END
.file "lib"
.line 10
fib:
    MLOCAL
    OPT_LOADPARAM_S "n"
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
