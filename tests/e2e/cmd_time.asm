; Calendar and clock commands (2-4), checked in ways that hold in any time zone: normalisation,
; differences across 2038, day-of-week and day-of-year fields, and result types.
; Time(2024, 13, 1) equals Time(2025, 1, 1): out-of-range fields are normalised.
    PUSH_N 2024
    PUSH_N 13
    PUSH_N 1
    SYS_N_N TIME, 3
    MOVE_R_R r1, r0
    PUSH_N 2025
    PUSH_N 1
    PUSH_N 1
    SYS_N_N TIME, 3
    EQ_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
; One day across the 32-bit limit (19 January 2038) is still 86400 seconds.
    PUSH_N 2038
    PUSH_N 1
    PUSH_N 20
    SYS_N_N TIME, 3
    MOVE_R_R r1, r0
    PUSH_N 2038
    PUSH_N 1
    PUSH_N 19
    SYS_N_N TIME, 3
    SUB_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
; Missing fields are month 1, day 1, 00:00:00: Time(2101) - Time(2100, 12, 31) is one day.
    PUSH_N 2101
    SYS_N_N TIME, 1
    MOVE_R_R r1, r0
    PUSH_N 2100
    PUSH_N 12
    PUSH_N 31
    SYS_N_N TIME, 3
    SUB_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
; 7 January 2024 was a Sunday: "wday" 7, "yday" 7.
    PUSH_N 2024
    PUSH_N 1
    PUSH_N 7
    PUSH_N 12
    SYS_N_N TIME, 4
    PUSH_R r0
    SYS_N_N DATE_TIME, 1
    MOVE_R_R r5, r0
    MLOAD_R r5              ; the table in r5 becomes the cursor (Pln overwrites r0)
    OPT_LOADSINGLEVAR_R_S r1, "wday"
    PUSH_R r1
    SYS_N_N PLN, 1
    OPT_LOADSINGLEVAR_R_S r1, "yday"
    PUSH_R r1
    SYS_N_N PLN, 1
; 29 February 2100 does not exist: it is normalised to 1 March, the 60th day of that year.
    PUSH_N 2100
    PUSH_N 2
    PUSH_N 29
    SYS_N_N TIME, 3
    PUSH_R r0
    SYS_N_N DATE_TIME, 1
    MOVE_R_R r5, r0
    MLOAD_R r5              ; the table in r5 becomes the cursor (Pln overwrites r0)
    OPT_LOADSINGLEVAR_R_S r1, "year"
    PUSH_R r1
    SYS_N_N PLN, 1
    OPT_LOADSINGLEVAR_R_S r1, "month"
    PUSH_R r1
    SYS_N_N PLN, 1
    OPT_LOADSINGLEVAR_R_S r1, "day"
    PUSH_R r1
    SYS_N_N PLN, 1
    OPT_LOADSINGLEVAR_R_S r1, "yday"
    PUSH_R r1
    SYS_N_N PLN, 1
; A time the platform cannot convert gives UNSET.
    PUSH_N 1e300
    SYS_N_N DATE_TIME, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; Types: Clock and Time() are numbers (1), DateTime() a table (4) of eight fields.
    SYS_N_N CLOCK, 0
    TYPEOF_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
    SYS_N_N TIME, 0
    TYPEOF_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
    SYS_N_N DATE_TIME, 0
    MOVE_R_R r5, r0
    TYPEOF_R_R r1, r5
    PUSH_R r1
    SYS_N_N PLN, 1
    SIZEOF_R_R r1, r5
    PUSH_R r1
    SYS_N_N PLN, 1
    END
