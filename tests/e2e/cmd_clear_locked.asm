; TblClear on a table that an iterator is walking refuses, like the other deleting commands, so
; the loop never sees a freed entry. The run stops after the call, before anything else prints.
.file "clear"
.line 1
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "first"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "second"
.line 2
    MLOAD_R r5
    IPUSH
    ILOAD
    IHASNEXT
    IVALUE_R r1
    PUSH_R r1
    SYS_N_N PLN, 1
.line 3
    PUSH_R r5
    SYS_N_N CLEAR, 1
    PUSH_S "not reached"
    SYS_N_N PLN, 1
    END
