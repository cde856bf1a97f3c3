; The window line editor fed by typed keys: a text input of at most 3 bytes, then a numeric input.
; Each result is printed, then both are written again with WriteLine 80 pixels lower, so that the
; test can compare the two halves of the window: after the inputs the top half must show the typed
; lines exactly as plain text, with no cursor left behind. The program then waits to be closed.
    PUSH_S "line editor"
    PUSH_N 320
    PUSH_N 160
    PUSH_N 0
    PUSH_N 1
    SYS_N_N SET_WINDOW, 5
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 3
    SYS_N_N READ_LINE, 1
    MGLOBAL
    MADD_S "text"
    MLOAD_S "text"
    MSET_R r0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_N 1
    SYS_N_N READ_LINE, 2
    MGLOBAL
    MADD_S "number"
    MLOAD_S "number"
    MSET_R r0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_N 80
    SYS_N_N SET_CARET, 2
    OPT_LOADSINGLEVARG_R_S r0, "text"
    PUSH_R r0
    SYS_N_N WRITE_LINE, 1
    OPT_LOADSINGLEVARG_R_S r0, "number"
    PUSH_R r0
    SYS_N_N WRITE_LINE, 1
    SYS_N_N REDRAW_WINDOW, 0
wait:
    PUSH_N 20
    SYS_N_N SLEEP_MS, 1
    JMP wait
