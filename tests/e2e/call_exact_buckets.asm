; A call's local table has exactly the bucket count its BC_CALL_R gives, however large: the text
; form shows it (the part after the address), and integer locals are visited in the table order
; of that many buckets. The same subroutine called with 4096 and with 1024 buckets orders the keys
; 0-7 differently.
.file "buckets"
.line 1
    LOAD_R_L r9, show
    CALL_R r9, 4096
.line 2
    CALL_R r9, 1024
    END

; Prints the local table's text form from its first ", ", adds the integer locals 0-7 and prints
; their keys in iteration order.
show:
    MLOCAL
    MGET_R r1
    STR_R r1
    PUSH_R r1
    PUSH_S ", "
    SYS_N_N IN_STR, 2
    PUSH_R r1
    PUSH_R r0
    SYS_N_N RIGHT_STR, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    LOAD_R_N r2, 0
    LOAD_R_N r3, 1
    LOAD_R_N r4, 8
add:
    MLOCAL
    MADD_R r2
    ADD_R_R r2, r3
    MOVE_R_R r7, r2
    LT_R_R r7, r4
    JMPT_R r7, add
    MLOCAL
    LOAD_R_N r8, 1
    TEST_R r8               ; flag set: the iterator delivers keys
    IPUSH
    ILOAD
next:
    IHASNEXT
    JMPF done
    IKEY_R r1
    PUSH_R r1
    SYS_N_N WRITE, 1
    PUSH_S " "
    SYS_N_N WRITE, 1
    INEXT
    JMP next
done:
    IFREE
    IPOP
    PUSH_S ""
    SYS_N_N PLN, 1
    RET
