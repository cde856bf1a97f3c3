; t = {a = 1, [5] = "x", b = {}}; print every key and value
    NEWTBL_R r0
    MGLOBAL
    MADD_S "t"
    MLOAD_S "t"
    MSET_R r0
    MADD_S "a"
    MLOAD_S "a"
    MSET_N 1
    MGLOBAL
    MLOAD_S "t"
    MADD_N 5
    MLOAD_N 5
    MSET_S "x"
    MGLOBAL
    MLOAD_S "t"
    OPT_MALS_S "b"
    IPUSH
    LOAD_R_N r0, 1
    TEST_R r0
    MGLOBAL
    MLOAD_S "t"
    ILOAD
next:
    IHASNEXT
    JMPF done
    IKEY_R r1
    IVALUE_R r2
    PUSH_R r1
    SYS_N_N PLN, 1
    PUSH_R r2
    SYS_N_N PLN, 1
    INEXT
    JMP next
done:
    IFREE
    IPOP
    END
