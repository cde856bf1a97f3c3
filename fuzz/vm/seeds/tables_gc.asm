; Many short-lived tables with cycles, then an explicit collection.
    LOAD_R_N r5, 600
loop:
    NEWTBL_R r0
    NEWTBL_R r1
    MOVE_R_R r2, r0
    MLOAD_R r2
    MADD_S "next"
    MLOAD_S "next"
    MSET_R r1
    MOVE_R_R r3, r1
    MLOAD_R r3
    MADD_S "next"
    MLOAD_S "next"
    MSET_R r0
    LOAD_R_N r4, 1
    SUB_R_R r5, r4
    JMPT_R r5, loop
    GC
    LOCKGC
    NEWTBL_R r6
    UNLOCKGC
    SIZEOF_R_R r7, r6
    END
