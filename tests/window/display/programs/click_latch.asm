; Clicks that start and end inside one SleepMS. The window turns white just before the wait, which
; tells the test to click now; both clicks are over before the wait ends.
    PUSH_S "click latch"
    PUSH_N 200
    PUSH_N 150
    PUSH_N 0
    PUSH_N 1
    SYS_N_N SET_WINDOW, 5
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0
    SYS_N_N REDRAW_WINDOW, 0
    PUSH_N 4000
    SYS_N_N SLEEP_MS, 1
; latched left click: down until read with clear, then up
    PUSH_N 0
    SYS_N_N MOUSE_DOWN, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_N 1
    SYS_N_N MOUSE_DOWN, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N MOUSE_DOWN, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; latched right click: down until the next wait starts
    PUSH_N 1
    SYS_N_N MOUSE_DOWN, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N SLEEP_MS, 1
    PUSH_N 1
    SYS_N_N MOUSE_DOWN, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    END
