; Table commands 21-27 on small tables. After each command its result (when it has one)
; and the table, key=value in table order, are printed.
    LOAD_R_L r7, dump
; TblFreeKey closes the gap up to the first missing key
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    PUSH_R r5
    PUSH_N 1
    SYS_N_N FREE_KEY, 2
    CALL_R r7, 1
; a key of 2.9 acts on key 2
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    PUSH_R r5
    PUSH_N 2.9
    SYS_N_N FREE_KEY, 2
    CALL_R r7, 1
; the string key "2" is not the integer key 2
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    MLOAD_R r5
    MADD_S "2"
    MLOAD_S "2"
    MSET_S "s"
    PUSH_R r5
    PUSH_S "2"
    SYS_N_N FREE_KEY, 2
    CALL_R r7, 1
; TblFreeValue renumbers an unbroken run
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_N 7
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_N 8
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_N 7
    MLOAD_R r5
    MADD_N 3
    MLOAD_N 3
    MSET_N 9
    PUSH_R r5
    PUSH_N 7
    SYS_N_N FREE_VALUE, 2
    CALL_R r7, 1
; keys with a gap keep their numbers
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_N 7
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_N 8
    PUSH_R r5
    PUSH_N 7
    SYS_N_N FREE_VALUE, 2
    CALL_R r7, 1
; string-keyed entries with the value go too
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_N 1
    MLOAD_R r5
    MADD_S "k"
    MLOAD_S "k"
    MSET_N 1
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_N 2
    PUSH_R r5
    PUSH_N 1
    SYS_N_N FREE_VALUE, 2
    CALL_R r7, 1
; TblInsert shifts the run up
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 3
    MLOAD_N 3
    MSET_S "d"
    PUSH_R r5
    PUSH_N 1
    PUSH_S "z"
    SYS_N_N INSERT, 3
    CALL_R r7, 1
; inserting at a missing key just adds it (table order: 10 lies in bucket 2 of 8)
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 3
    MLOAD_N 3
    MSET_S "d"
    PUSH_R r5
    PUSH_N 10
    PUSH_S "z"
    SYS_N_N INSERT, 3
    CALL_R r7, 1
; TblInsert with four arguments does nothing
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    PUSH_R r5
    PUSH_N 0
    PUSH_S "z"
    PUSH_N 1
    SYS_N_N INSERT, 4
    CALL_R r7, 1
; TblClear
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    PUSH_R r5
    SYS_N_N CLEAR, 1
    CALL_R r7, 1
; TblHasKey
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    PUSH_R r5
    PUSH_N 5
    SYS_N_N HAS_KEY, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    CALL_R r7, 1
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    PUSH_R r5
    PUSH_S "5"
    SYS_N_N HAS_KEY, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    CALL_R r7, 1
; TblHasValue compares without converting
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_S "a"
    MLOAD_R r5
    MADD_N 1
    MLOAD_N 1
    MSET_S "b"
    MLOAD_R r5
    MADD_N 2
    MLOAD_N 2
    MSET_S "c"
    MLOAD_R r5
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    PUSH_R r5
    PUSH_S "x"
    SYS_N_N HAS_VALUE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    CALL_R r7, 1
    NEWTBL_R r5
    MLOAD_R r5
    MADD_N 0
    MLOAD_N 0
    MSET_N 5
    PUSH_R r5
    PUSH_S "5"
    SYS_N_N HAS_VALUE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    CALL_R r7, 1
; not a table: the equality of the two arguments
    NEWTBL_R r5
    PUSH_N 5
    PUSH_N 5
    SYS_N_N HAS_VALUE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    CALL_R r7, 1
    NEWTBL_R r5
    PUSH_S "5"
    PUSH_N 5
    SYS_N_N HAS_VALUE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    CALL_R r7, 1
    END

; Prints every key=value of the table in r5 on one line, in table order.
dump:
    MLOAD_R r5              ; the register holding the table becomes the cursor
    LOAD_R_N r9, 1
    TEST_R r9               ; flag set: the iterator delivers keys
    IPUSH
    ILOAD
next:
    IHASNEXT
    JMPF done
    IKEY_R r1
    IVALUE_R r2
    PUSH_R r1
    SYS_N_N WRITE, 1
    PUSH_S "="
    SYS_N_N WRITE, 1
    PUSH_R r2
    SYS_N_N WRITE, 1
    PUSH_S " "
    SYS_N_N WRITE, 1
    INEXT
    JMP next
done:
    IFREE
    IPOP
    SYS_N_N PLN, 0
    RET
