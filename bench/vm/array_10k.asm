; Array-like tables of 10,000 elements, 100 rounds: each round makes a fresh table, fills it by
; index, walks it with an iterator and reads it back in a scattered order.
;   s = 0  r = 0
;   while r < 100 {
;     t = {}  i = 0
;     while i < 10000 { t[i] = i * 2 + r; i = i + 1 }
;     for each value v of t { s = s + v }
;     i = 0   while i < 10000 { s = s + t[(i * 7) % 10000]; i = i + 1 }
;     r = r + 1
;   }
;   Pln(s)
    MGLOBAL
    MPUSH
    OPT_MALS_S "t"
    LOAD_R_N r0, 0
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
    MGLOBAL
    MPUSH
    OPT_MALS_S "r"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
round:
    OPT_LOADSINGLEVARG_R_S r0, "r"
    PUSH_R r0
    LOAD_R_N r0, 100
    LT
    JMPF_R r0, done
    ; t = {}  i = 0
    MGLOBAL
    MLOAD_S "t"
    MPUSH
    NEWTBL_R r0
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "i"
    MSET_N 0
fill:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 10000
    LT
    JMPF_R r0, walk
    ; t[i] = i * 2 + r
    OPT_LOADSINGLEVARG_R_S r1, "i"
    MGLOBAL
    MLOAD_S "t"
    MPUSH
    OPT_MALS_R r1
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 2
    MUL_R_R r0, r1
    OPT_LOADSINGLEVARG_R_S r1, "r"
    ADD_R_R r0, r1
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
    LOAD_R_N r0, 10000
    LT
    JMPF_R r0, next_round
    ; s = s + t[(i * 7) % 10000]
    MGLOBAL
    MLOAD_S "s"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "s"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 7
    MUL_R_R r0, r1
    LOAD_R_N r1, 10000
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
next_round:
    ; r = r + 1
    MGLOBAL
    MLOAD_S "r"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "r"
    PUSH_R r0
    LOAD_R_N r0, 1
    ADD
    OPT_MSSP_R r0
    JMP round
done:
    OPT_LOADSINGLEVARG_R_S r0, "s"
    PUSH_R r0
    SYS_N_N PLN, 1
    END
