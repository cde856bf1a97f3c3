; 100 records into records.txt ("record 0" to "record 99"), then console output without end: the
; run ends only when standard output fails.
    PUSH_S "records.txt"
    SYS_N_N CREATE_FILE, 1
    LOAD_R_N r5, 0
record:
    PUSH_N 0
    PUSH_S "record "
    MOVE_R_R r0, r5
    ADD
    PUSH_R r0
    SYS_N_N FILE_WRITE_LINE, 2
    LOAD_R_N r1, 1
    ADD_R_R r5, r1
    LOAD_R_N r1, 100
    MOVE_R_R r2, r5
    LT_R_R r2, r1
    JMPT_R r2, record
console:
    PUSH_S "a line of console output"
    SYS_N_N PLN, 1
    JMP console
