; Files: write two lines, read them back until the end. The first file id is 0, which is false,
; so a failed open is recognised by the type of the result (UNSET), never by its truth.
    PUSH_S "notes.txt"
    SYS_N_N CREATE_FILE, 1
    MOVE_R_R r1, r0                 ; r1: the file id (0 here)
    TYPEOF_R_R r2, r1               ; 0 UNSET, 1 number, 2 text, 3 label, 4 table
    JMPF_R r2, failed
    PUSH_R r1
    PUSH_S "first line"
    SYS_N_N FILE_WRITE_LINE, 2
    PUSH_R r1
    PUSH_N 42
    SYS_N_N FILE_WRITE_LINE, 2
    PUSH_R r1
    SYS_N_N FREE_FILE, 1            ; close it (the id becomes free again)

    PUSH_S "notes.txt"
    SYS_N_N OPEN_FILE, 1
    MOVE_R_R r1, r0
    TYPEOF_R_R r2, r1
    JMPF_R r2, failed
read:
    PUSH_R r1
    SYS_N_N FILE_READ_LINE, 1       ; a line, or UNSET at the end; the last line feed is
                                    ; followed by one more, empty, line
    TYPEOF_R_R r2, r0
    JMPF_R r2, done
    PUSH_S "read: "
    ADD
    PUSH_R r0
    SYS_N_N PLN, 1
    JMP read
done:
    PUSH_R r1
    SYS_N_N FREE_FILE, 1
    END
failed:
    PUSH_S "cannot open notes.txt"
    SYS_N_N PLN, 1
    END
