; Table and random commands on an array-like table, ending with a delete inside an iteration.
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MADD_N 1
    MADD_N 2
    MADD_S "k"
    MLOAD_N 1
    MSET_S "b"
    PUSH_R r5
    PUSH_N 1
    PUSH_S "x"
    SYS_N_N INSERT, 3
    PUSH_R r5
    PUSH_S "x"
    SYS_N_N HAS_VALUE, 2
    PUSH_R r5
    PUSH_N 0
    SYS_N_N FREE_KEY, 2
    PUSH_R r5
    PUSH_S "b"
    SYS_N_N FREE_VALUE, 2
    PUSH_R r5
    PUSH_S "k"
    SYS_N_N HAS_KEY, 2
    PUSH_N 9
    SYS_N_N RANDOMIZE, 1
    PUSH_N -10
    PUSH_N 10
    SYS_N_N RND, 2
    PUSH_N 1e9
    SYS_N_N DATE_TIME, 1
    PUSH_N 2024
    PUSH_N 13
    SYS_N_N TIME, 2
    MLOAD_R r5
    IPUSH
    ILOAD
    PUSH_R r5
    SYS_N_N CLEAR, 1
    END
