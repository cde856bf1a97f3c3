; Leaves a file open with unflushed text, a cycle of two tables and a long string behind. FAIL=1
; ends in a runtime error instead of at END.
    PUSH_S "left-open.txt"
    SYS_N_N CREATE_FILE, 1
    PUSH_N 0
    PUSH_S "written before the end"
    SYS_N_N FILE_WRITE, 2
    ; a = {}  b = {}  a.other = b  b.other = a
    MGLOBAL
    MPUSH
    OPT_MALS_S "a"
    NEWTBL_R r0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "b"
    NEWTBL_R r0
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "a"
    MPUSH
    OPT_MALS_S "other"
    OPT_LOADSINGLEVARG_R_S r0, "b"
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "b"
    MPUSH
    OPT_MALS_S "other"
    OPT_LOADSINGLEVARG_R_S r0, "a"
    OPT_MSSP_R r0
    PUSH_S "no newline before the end"
    SYS_N_N WRITE, 1
    LOAD_R_S r0, "stopped on purpose"
    RTE_R r0
