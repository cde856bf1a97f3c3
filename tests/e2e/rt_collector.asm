; Builds a list of 20000 linked tables, keeps every other one reachable from a global array, lets
; the collector run many times while building, then walks what is kept. No output but the results.
    MGLOBAL
    MADD_S "keep"
    MLOAD_S "keep"
    NEWTBL_R r5
    MSET_R r5
    LOAD_R_N r1, 0          ; i
    LOAD_R_N r2, 20000
    LOAD_R_N r3, 1
    CLR_R r6                ; previous node
loop:
    NEWTBL_R r4
    MLOAD_R r4
    MADD_S "prev"
    MLOAD_S "prev"
    MSET_R r6               ; node.prev = previous (a long chain)
    MOVE_R_R r6, r4
    MOVE_R_R r7, r1
    LOAD_R_N r8, 2
    MOD_R_R r7, r8
    JMPT_R r7, next         ; odd i: only the chain holds it
    MLOAD_R r5
    MADD_R r1
    MLOAD_R r1
    MSET_R r4               ; keep[i] = node
next:
    ADD_R_R r1, r3
    MOVE_R_R r7, r1
    LT_R_R r7, r2
    JMPT_R r7, loop
    CLR_R r6
    CLR_R r4
    MGLOBAL
    GC
    OPT_LOADSINGLEVARG_R_S r0, "keep"
    SIZEOF_R_R r0, r0
    PUSH_R r0
    SYS_N_N PLN, 1
    ; keep[19998] reaches back through every node: walk its chain to the end.
    LOAD_R_N r1, 0
    MGLOBAL
    MLOAD_S "keep"
    MLOAD_N 19998
    MGET_R r4
walk:
    MLOAD_R r4
    OPT_LOADSINGLEVAR_R_S r4, "prev"
    ADD_R_R r1, r3
    TYPEOF_R_R r7, r4
    JMPT_R r7, walk
    PUSH_R r1
    SYS_N_N PLN, 1
    END
