; A legacy create under an id in use is refused; the open file stays open and the name is not created.
.file "legacy"
.line 1
    PUSH_N 7
    PUSH_S "a.txt"
    SYS_N_N CREATE_FILE_LEGACY, 2
.line 2
    PUSH_N 7
    PUSH_S "b.txt"
    SYS_N_N CREATE_FILE_LEGACY, 2
    END
