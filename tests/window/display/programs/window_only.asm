; Opens a window: the counterpart of console_only.asm, which must reach for the display.
    PUSH_S "w"
    PUSH_N 64
    PUSH_N 48
    SYS_N_N SET_WINDOW, 3
    PUSH_S "opened"
    SYS_N_N PLN, 1
    END
