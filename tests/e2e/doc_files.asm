; Files: write two lines, read them back until the end. The first file id is 0, which is false,
; so a failed open is recognised by the type of the result (UNSET), never by its truth.
.const NAME "notes.txt"
    SYS CREATE_FILE NAME
    MOVE_R_R r1, r0                 ; r1: the file id (0 here)
    TYPEOF_R_R r2, r1               ; T_UNSET 0, T_NUM 1, T_STR 2, T_LBL 3, T_TBL 4
    JMPF_R r2, failed               ; T_UNSET is the only false type number
    SYS FILE_WRITE_LINE r1, "first line"
    SYS FILE_WRITE_LINE r1, 42
    SYS FREE_FILE r1                ; close it (the id becomes free again)

    SYS OPEN_FILE NAME
    MOVE_R_R r1, r0
    TYPEOF_R_R r2, r1
    JMPF_R r2, failed
read:
    SYS FILE_READ_LINE r1           ; a line, or UNSET at the end; the last line feed is
                                    ; followed by one more, empty, line
    TYPEOF_R_R r2, r0
    JMPF_R r2, done
    PUSH_S "read: "
    ADD
    SYS PLN r0
    JMP read
done:
    SYS FREE_FILE r1
    END
failed:
    SYS PLN "cannot open notes.txt"
    END
