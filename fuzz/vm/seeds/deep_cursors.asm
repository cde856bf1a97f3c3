; Saved cursors on every value of a long run, then the run moved up and down a key and cleared
; under them: each move and each freed entry asks where the saved cursors point.
    LOAD_R_N r7, 1
    NEWTBL_R r5
    LOAD_R_N r8, 400
fill:
    SUB_R_R r8, r7
    SYS INSERT r5, r8, r8
    JMPT_R r8, fill
    LOAD_R_N r8, 400
save:
    SUB_R_R r8, r7
    MLOAD_R r5
    MLOAD_R r8
    MPUSH
    JMPT_R r8, save
    MGLOBAL
    SYS INSERT r5, 0, "x"
    SYS FREE_KEY r5, 0
    SYS CLEAR r5
    MPOP
    MGET_R r1
    SYS PLN r1
    END
