; Files, line input and waits inside the command sandbox: create, write, reopen, read in all three
; ways, legacy ids, and the waits with their fake clock.
    PUSH_S "a"
    SYS_N_N CREATE_FILE, 1
    MOVE_R_R r5, r0
    PUSH_R r5
    PUSH_S "abc \"x y\" 10\n9"
    SYS_N_N FILE_WRITE, 2
    PUSH_R r5
    PUSH_N 2.5
    SYS_N_N FILE_WRITE_LINE, 2
    PUSH_R r5
    SYS_N_N FREE_FILE, 1
    PUSH_S "a"
    SYS_N_N OPEN_FILE, 1
    MOVE_R_R r5, r0
    PUSH_R r5
    SYS_N_N FILE_READ, 1
    PUSH_R r5
    SYS_N_N FILE_READ_LINE, 1
    PUSH_R r5
    SYS_N_N FILE_READ_CHAR, 1
    PUSH_N 3
    PUSH_S "b"
    SYS_N_N CREATE_FILE_LEGACY, 2
    PUSH_N 3
    SYS_N_N FILE_EXISTS, 1
    PUSH_N 3
    PUSH_S "x"
    SYS_N_N FILE_WRITE_LINE, 2
    SYS_N_N READ_LINE, 0
    PUSH_N 5
    PUSH_N 1
    SYS_N_N READ_LINE, 2
    PUSH_N 5
    SYS_N_N SLEEP_MS, 1
    PUSH_N 60
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_N 60
    SYS_N_N FRAME_SLEEP_MS, 1
    SYS_N_N CLOCK, 0
    PUSH_S "abc"
    SYS_N_N WRITE, 1
    SYS_N_N WRITE_LINE, 0
    PUSH_N 3
    PUSH_S "a"
    SYS_N_N OPEN_FILE_LEGACY, 2
    END
