; Subroutines with parameters and a result: line(5, fact(5)) prints "5! = 120".
    LOAD_R_N r1, 1
loop:
    PUSH_R r1                       ; fact(r1): the argument on the value stack
    LOAD_R_L r9, fact
    CALL_R r9, 1                    ; 1: the local table's first bucket count (a hint)
    PUSH_R r1                       ; line(r1, r0): arguments in order, first one first
    PUSH_R r0
    LOAD_R_L r9, line
    CALL_R r9, 1
    LOAD_R_N r2, 1
    ADD_R_R r1, r2
    MOVE_R_R r2, r1
    LOAD_R_N r3, 5
    LE_R_R r2, r3
    JMPT_R r2, loop                 ; r1 survived the calls: neither subroutine writes it
    END

; fact(n): n! by recursion; each call has its own local n.
fact:
    MLOCAL                          ; the cursor on this call's local table
    OPT_LOADPARAM_S "n"             ; the top of the stack into the local n
    OPT_LOADSINGLEVAR_R_S r5, "n"
    LOAD_R_N r6, 2
    LT_R_R r5, r6                   ; r5 := n < 2
    JMPF_R r5, fact_recurse
    LOAD_R_N r0, 1                  ; the result goes back in r0
    RET
fact_recurse:
    OPT_LOADSINGLEVAR_R_S r5, "n"
    LOAD_R_N r6, 1
    SUB_R_R r5, r6
    PUSH_R r5
    LOAD_R_L r9, fact
    CALL_R r9, 1                    ; r0 := fact(n - 1)
    MLOCAL                          ; the cursor moved during the call: select the locals again
    OPT_LOADSINGLEVAR_R_S r5, "n"   ; registers are shared by all calls, locals are not
    MUL_R_R r0, r5
    RET

; line(n, value): prints "n! = value". Parameters come off the stack last first.
line:
    MLOCAL
    OPT_LOADPARAM_S "value"
    OPT_LOADPARAM_S "n"
    OPT_LOADSINGLEVAR_R_S r5, "n"
    LOAD_R_S r6, "! = "
    ADD_R_R r5, r6
    OPT_LOADSINGLEVAR_R_S r6, "value"
    ADD_R_R r5, r6
    SYS PLN r5
    RET
