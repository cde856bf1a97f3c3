; Endless recursion whose calls each ask for 65536 local buckets. The hint is capped when the image
; is loaded, so reaching the frame limit takes little memory (the case runs under a virtual-memory
; limit, see rt_call_hint.vmem) and ends in the call stack error instead of running out.
.file "hint"
.line 1
    PUSH_S "recursing"
    SYS_N_N PLN, 1
.line 2
f:  LOAD_R_L r9, f
.line 3
    CALL_R r9, 65536
    END
