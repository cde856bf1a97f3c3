; The waits (5, 6) without a window: they sleep in 1 ms steps and return. Only what cannot depend
; on the machine's load is checked: results, and lower bounds of the time that passed.
; SleepMS(20) returns UNSET after at least 20 ms.
    SYS_N_N CLOCK, 0
    MOVE_R_R r5, r0
    PUSH_N 20
    SYS_N_N SLEEP_MS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N CLOCK, 0
    SUB_R_R r0, r5
    LOAD_R_N r1, 20
    GE_R_R r0, r1
    PUSH_R r0
    SYS_N_N PLN, 1
; Zero, negative and missing waits still take one step.
    PUSH_N 0
    SYS_N_N SLEEP_MS, 1
    PUSH_N -5
    SYS_N_N SLEEP_MS, 1
    SYS_N_N SLEEP_MS, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; The first FrameSleepMS of a run is late (its schedule starts with it) and reports 0.
    PUSH_N 60
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; After a pause longer than ten periods the schedule is lost: the next call restarts it at its
; own time and reports 0. From there the schedule advances 20 ms per call (50 per second), so two
; more calls end at least 40 ms after that restart, whatever each call reports.
    PUSH_N 300
    SYS_N_N SLEEP_MS, 1
    SYS_N_N CLOCK, 0
    MOVE_R_R r5, r0
    PUSH_N 50
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 50
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_N 50
    SYS_N_N FRAME_SLEEP_MS, 1
    SYS_N_N CLOCK, 0
    SUB_R_R r0, r5
    LOAD_R_N r1, 40
    GE_R_R r0, r1
    PUSH_R r0
    SYS_N_N PLN, 1
    END
