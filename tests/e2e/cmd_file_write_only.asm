; Reading from a file created for writing is a runtime error naming the id and the command.
.file "files"
.line 4
    PUSH_S "out.txt"
    SYS_N_N CREATE_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
.line 5
    PUSH_N 0
    SYS_N_N FILE_READ_LINE, 1
    PUSH_S "not reached"
    SYS_N_N PLN, 1
    END
