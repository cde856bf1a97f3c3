; A console program using the commands that never need the display: text, waits, time, random
; numbers, strings and tables.
    PUSH_S "console"
    SYS_N_N PLN, 1
    PUSH_N 30
    SYS_N_N SLEEP_MS, 1
    PUSH_N 10
    SYS_N_N FRAME_SLEEP_MS, 1
    SYS_N_N CLOCK, 0
    PUSH_N 6
    SYS_N_N RND, 1
    PUSH_S "a,b"
    PUSH_S ","
    SYS_N_N SPLIT_STR, 2
    PUSH_N 1
    SYS_N_N MOUSE_DOWN, 1
    PUSH_N 65
    SYS_N_N KEY_DOWN, 1
    SYS_N_N INKEY, 0
    PUSH_S "done"
    SYS_N_N WRITE_LINE, 1
    END
