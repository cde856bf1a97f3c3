; The table commands may delete the very value the memory cursor points at. The cursor must stay
; usable (writing and reading through it touches a value kept alive for it, never freed memory),
; and the table is unchanged by such writes.
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MADD_N 1
    MADD_S "s"
    MLOAD_N 0               ; the cursor points at t[0]
    MSET_S "zero"
    PUSH_R r5
    PUSH_N 0
    SYS_N_N FREE_KEY, 2     ; frees t[0]'s value; t[1] moves down
    MSET_S "written after the delete"
    MGET_R r1
    PUSH_R r1
    SYS_N_N PLN, 1
    MLOAD_R r5
    MLOAD_S "s"             ; the cursor points at t.s
    PUSH_R r5
    PUSH_R r8               ; UNSET: t.s holds UNSET, as does t[0] now
    SYS_N_N FREE_VALUE, 2
    MGET_R r1
    PUSH_R r1
    SYS_N_N PLN, 1
    MLOAD_R r5
    MADD_N 4
    MLOAD_N 4
    PUSH_R r5
    SYS_N_N CLEAR, 1
    MSET_N 4
    MGET_R r1
    PUSH_R r1
    SYS_N_N PLN, 1
    SIZEOF_R_R r1, r5
    PUSH_R r1
    SYS_N_N PLN, 1
    END
