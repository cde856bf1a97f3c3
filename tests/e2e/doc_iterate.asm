; Iterate a table: print every key and value of {0: "a", 1: "b", "x": 7}, in table order.
    NEWTBL_R r1
    SYS INSERT r1, 0, "a"
    SYS INSERT r1, 1, "b"
    MLOAD_R r1
    MADD_S "x"
    MLOAD_S "x"
    MSET_N 7

    MLOAD_R r1                      ; the cursor on the table to walk
    IPUSH                           ; a new iterator slot (loops may nest)
    LOAD_R_N r0, 1
    TEST_R r0                       ; flag set: the iterator delivers keys (clear: values only)
    ILOAD                           ; start; the table is locked against deletion meanwhile
next:
    IHASNEXT
    JMPF done
    IKEY_R r2                       ; "x" for a string key, the number for an integer key
    IVALUE_R r3                     ; a copy of the value
    PUSH_R r2
    LOAD_R_S r0, " = "
    ADD                             ; r0 := key + " = "
    PUSH_R r0
    MOVE_R_R r0, r3
    ADD                             ; r0 := that + value
    SYS PLN r0
    INEXT
    JMP next
done:
    IFREE                           ; release the iterator (and the lock) ...
    IPOP                            ; ... and its slot; do both on every way out of the loop
    END
