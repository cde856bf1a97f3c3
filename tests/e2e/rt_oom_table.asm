; One global table gets a new numbered element on every pass until memory runs out (the case runs
; under a virtual-memory limit, see rt_oom_table.vmem). Only BC_MADD_R allocates in the loop, so
; the run must end there with the out-of-memory error instead of aborting.
.file "oom"
.line 1
    PUSH_S "filling"
    SYS_N_N PLN, 1
    MGLOBAL
    MADD_S "t"
    MLOAD_S "t"
    NEWTBL_R r5
    MSET_R r5
    LOAD_R_N r1, 0
    LOAD_R_N r3, 1
.line 2
loop:
    MLOAD_R r5
    MADD_R r1
.line 3
    MLOAD_R r1
    MSET_N 7
    ADD_R_R r1, r3
    JMP loop
