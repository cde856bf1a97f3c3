; An array-like table of 1,000,000 elements: filled by index, walked with an iterator, read back
; in a scattered order.
;   t = {}  i = 0
;   while i < 1000000 { t[i] = i * 2; i = i + 1 }
;   s = 0   for each value v of t { s = s + v }
;   i = 0   while i < 1000000 { s = s + t[(i * 7) % 1000000]; i = i + 1 }
;   Pln(s)
    MGLOBAL
    MPUSH
    OPT_MALS_S "t"
    NEWTBL_R r0
    OPT_MSSP_R r0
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
fill:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 1000000
    LT
    JMPF_R r0, walk
    ; t[i] = i * 2
    OPT_LOADSINGLEVARG_R_S r1, "i"
    MGLOBAL
    MLOAD_S "t"
    MPUSH
    OPT_MALS_R r1
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 2
    MUL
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
    JMP fill
walk:
    ; values only: a clear condition flag at ILOAD means no keys
    IPUSH
    CLR_R r0
    TEST_R r0
    MGLOBAL
    MLOAD_S "t"
    ILOAD
walk_next:
    IHASNEXT
    JMPF walk_done
    IVALUE_R r1
    MGLOBAL
    MLOAD_S "s"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "s"
    ADD_R_R r0, r1
    OPT_MSSP_R r0
    INEXT
    JMP walk_next
walk_done:
    IFREE
    IPOP
    MGLOBAL
    MLOAD_S "i"
    MSET_N 0
index:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 1000000
    LT
    JMPF_R r0, done
    ; s = s + t[(i * 7) % 1000000]
    MGLOBAL
    MLOAD_S "s"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "s"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 7
    MUL_R_R r0, r1
    LOAD_R_N r1, 1000000
    MOD_R_R r0, r1
    MGLOBAL
    MLOAD_S "t"
    MLOAD_R r0
    MGET_R r0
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
    JMP index
done:
    OPT_LOADSINGLEVARG_R_S r0, "s"
    PUSH_R r0
    SYS_N_N PLN, 1
    END
