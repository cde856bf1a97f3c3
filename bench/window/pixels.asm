; 10,000 single pixels drawn with SetPixel (a 250 x 40 block), then a wait of 1 ms, twenty times
; over; prints the milliseconds the twenty rounds took. args[1] is the auto-redraw setting.
    PUSH_S "pixels"
    PUSH_N 320
    PUSH_N 240
    PUSH_N 0
    PUSH_N 3
    SYS_N_N SET_WINDOW, 5
    MGLOBAL
    MLOAD_S "args"
    MLOAD_N 1
    MGET_R r0
    PUSH_R r0
    SYS_N_N SET_REDRAW, 1
    SYS_N_N CLOCK, 0
    MOVE_R_R r9, r0
    LOAD_R_N r8, 0
round:
    PUSH_R r8
    PUSH_N 9
    PUSH_N 40
    SYS_N_N SET_COLOR, 3
    LOAD_R_N r4, 0
row:
    LOAD_R_N r3, 0
pixel:
    PUSH_R r3
    PUSH_R r4
    SYS_N_N SET_PIXEL, 2
    LOAD_R_N r1, 1
    ADD_R_R r3, r1
    MOVE_R_R r2, r3
    LOAD_R_N r1, 250
    LT_R_R r2, r1
    JMPT_R r2, pixel
    LOAD_R_N r1, 1
    ADD_R_R r4, r1
    MOVE_R_R r2, r4
    LOAD_R_N r1, 40
    LT_R_R r2, r1
    JMPT_R r2, row
    PUSH_N 1
    SYS_N_N SLEEP_MS, 1
    LOAD_R_N r1, 10
    ADD_R_R r8, r1
    MOVE_R_R r2, r8
    LOAD_R_N r1, 200
    LT_R_R r2, r1
    JMPT_R r2, round
    SYS_N_N CLOCK, 0
    SUB_R_R r0, r9
    PUSH_R r0
    SYS_N_N PLN, 1
    END
