; Writing to an id that names no open file is a runtime error; the id is truncated first.
.file "unknown"
.line 9
    PUSH_N -3.9
    PUSH_S "text"
    SYS_N_N FILE_WRITE, 2
    END
