    NEWTBL_R r0
    MOVE_R_R r1, r0
    MLOAD_R r1
    MADD_S "self"
    MLOAD_S "self"
    MSET_R r0
    COPY_R_R r2, r0
    TYPEOF_R_R r3, r2
    MGLOBAL
    MADD_S "c"
    MLOAD_S "c"
    MSET_R r2
    MLOAD_S "self"
    MLOAD_S "self"
    MGET_R r4
    LOADPARENT_R r5
    MDUMP
    RDUMP
    END
