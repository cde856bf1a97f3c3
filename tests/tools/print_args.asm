; Prints the program's arguments after its path, one per line, then how many there were.
    OPT_LOADSINGLEVARG_R_S r5, "args"
    SIZEOF_R_R r5, r5
    LOAD_R_N r4, 1
    LOAD_R_N r6, 1
next:
    MOVE_R_R r1, r4
    LT_R_R r1, r5
    JMPF_R r1, done
    MGLOBAL
    MLOAD_S "args"
    MLOAD_R r4
    MGET_R r2
    SYS PLN r2
    ADD_R_R r4, r6
    JMP next
done:
    SUB_R_R r5, r6
    LOAD_R_S r7, "count "
    ADD_R_R r7, r5
    SYS PLN r7
    END
