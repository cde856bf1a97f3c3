; Echoes console lines; an empty line (also the end of input) ends the run.
echo:
    SYS_N_N READ_LINE, 0
    MOVE_R_R r5, r0
    PUSH_R r5
    SYS_N_N PLN, 1
    PUSH_R r5
    LOAD_R_S r0, ""
    EQ
    JMPF_R r0, echo
    END
