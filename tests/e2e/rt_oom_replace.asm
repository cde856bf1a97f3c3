; A replacement whose result needs 32 GiB: a 1024-byte text of "a" with every "a" replaced by a
; 32 MiB text (built by doubling). Under rt_oom_replace.vmem the result cannot be allocated, and
; the run must end with the command's own out-of-memory error, not crash on the missing block.
.file "replace"
.line 1
    PUSH_S "doubling"
    SYS_N_N PLN, 1
    LOAD_R_S r1, "b"
    LOAD_R_N r2, 25
    LOAD_R_N r3, 1
grow:
    ADD_R_R r1, r1
    SUB_R_R r2, r3
    JMPT_R r2, grow
    LOAD_R_S r4, "a"
    LOAD_R_N r2, 10
spread:
    ADD_R_R r4, r4
    SUB_R_R r2, r3
    JMPT_R r2, spread
    PUSH_S "replacing"
    SYS_N_N PLN, 1
.line 2
    PUSH_R r4
    PUSH_S "a"
    PUSH_R r1
    SYS_N_N REPLACE_STR, 3
    PUSH_S "not reached"
    SYS_N_N PLN, 1
