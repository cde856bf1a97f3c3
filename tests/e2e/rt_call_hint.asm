; Endless recursion whose calls each ask for 65536 local buckets (512 KiB of bucket array). The
; tables are made with exactly that many buckets; unused, they cost address space but no memory,
; so under rt_call_hint.vmem the address space runs out first and the run ends with the call's
; out-of-memory error (not a crash) after a few thousand calls, well before the frame limit.
.file "hint"
.line 1
    PUSH_S "recursing"
    SYS_N_N PLN, 1
.line 2
f:  LOAD_R_L r9, f
.line 3
    CALL_R r9, 65536
    END
