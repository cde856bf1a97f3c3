; Calls whose locals stay in their frame, and every way of making their table: parameters, reads
; and assignments, a tenth local, an iteration, a copy, a deletion, an outer call's parent.
.file "main"
.line 1
    PUSH_N 3
    LOAD_R_L r9, f
    CALL_R r9, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    MLOAD_R r1
    MDUMP
    END
.file "lib"
.line 10
; f(n): x = n + 1; a..i; the locals iterated; g() hands out f's table as the parent; f(n - 1).
f:
    MLOCAL
    OPT_LOADPARAM_S "n"
    MLOCAL
    MPUSH
    OPT_MALS_S "x"
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    PUSH_R r0
    LOAD_R_N r0, 1
    ADD
    OPT_MSSP_R r0
    MLOCAL
    MADD_S "a"
    MADD_S "b"
    MADD_S "c"
    MADD_S "i"
    MADD_S "k"
    MADD_S "t"
    MADD_S "self"
    MADD_S "next"
    MLOAD_S "next"
    MSET_S "abc"
    MLOCAL
    MDEL_S "a"
    IPUSH
    LOAD_R_N r0, 1
    TEST_R r0
    MLOCAL
    ILOAD
each:
    IHASNEXT
    JMPF done
    IKEY_R r2
    IVALUE_R r3
    INEXT
    JMP each
done:
    IFREE
    IPOP
    MLOCAL
    MLOAD_S "x"
    LOAD_R_L r8, g
    CALL_R r8, 1
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    JMPF_R r0, leaf
    MLOCAL
    OPT_LOADSINGLEVAR_R_S r0, "n"
    PUSH_R r0
    LOAD_R_N r0, 1
    SUB
    PUSH_R r0
    LOAD_R_L r9, f
    CALL_R r9, 1
leaf:
    MLOCAL
    MGET_R r0
    RET
; g: the parent is f's local x, so f's table is handed out.
g:
    LOADPARENT_R r1
    RET
