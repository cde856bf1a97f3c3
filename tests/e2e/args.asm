; The global "args" table: its size, then arguments 1 and 2 (key 0 is the program path).
    OPT_LOADSINGLEVARG_R_S r0, "args"
    SIZEOF_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
    MGLOBAL
    MLOAD_S "args"
    MLOAD_N 1
    MGET_R r2
    PUSH_R r2
    SYS_N_N PLN, 1
    MGLOBAL
    MLOAD_S "args"
    MLOAD_N 2
    MGET_R r2
    PUSH_R r2
    SYS_N_N PLN, 1
    MGLOBAL
    MLOAD_S "args"
    MLOAD_N 0
    MGET_R r2
    PUSH_R r2
    SYS_N_N PLN, 1
    END
