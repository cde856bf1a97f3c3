; SplitStr (11): pieces, keys and table order. Each result table is printed key=value in
; table order by the subroutine "dump", then "--".
    LOAD_R_L r7, dump
; empty pieces take no key
    PUSH_S ",a,,b,"
    PUSH_S ","
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
; an empty text gives an empty table
    PUSH_S ""
    PUSH_S ","
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
; ten pieces: table order of a 32-bucket table
    PUSH_S "a b c d e f g h i j"
    PUSH_S " "
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
; an empty separator gives the whole text under key 0
    PUSH_S "x--y"
    PUSH_S ""
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
; a multi-byte separator
    PUSH_S "a---b"
    PUSH_S "--"
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
; a number is split in its printed form
    PUSH_N 3.25
    PUSH_S "."
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
; no separator in the text
    PUSH_S "abc"
    PUSH_S ";"
    SYS_N_N SPLIT_STR, 2
    MOVE_R_R r5, r0
    CALL_R r7, 1
    END

; Prints every key=value of the table in r5, in table order.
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
    SYS_N_N PLN, 1
    INEXT
    JMP next
done:
    IFREE
    IPOP
    PUSH_S "--"
    SYS_N_N PLN, 1
    RET
