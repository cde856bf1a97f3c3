; The global table t gets a deep copy of itself as a new element on every pass, so it doubles each
; time: the copies make millions of tables, the collector runs over all of them, and memory runs out
; (under rt_oom_copy.vmem) inside BC_COPY_R_R, which must end the run with the error.
.file "oom"
.line 1
    PUSH_S "copying"
    SYS_N_N PLN, 1
    MGLOBAL
    MADD_S "t"
    MLOAD_S "t"
    NEWTBL_R r5
    MSET_R r5
    LOAD_R_N r1, 0
    LOAD_R_N r3, 1
loop:
.line 2
    COPY_R_R r4, r5
.line 3
    MLOAD_R r5
    MADD_R r1
    MLOAD_R r1
    MSET_R r4
    ADD_R_R r1, r3
    JMP loop
