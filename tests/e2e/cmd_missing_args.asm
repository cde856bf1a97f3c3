; Commands called with no arguments at all read their missing arguments as UNSET (text "Unset",
; number 0, no key, not a table), never other stack slots. A value left on the stack below the
; call must not be taken for an argument. The last call reads file 0, which is not open.
.file "missing"
.line 1
    PUSH_S "not an argument"
    PUSH_N 12345
    SYS_N_N LEFT_STR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N MID_STR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N REPLACE_STR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N IN_STR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N ASC, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N CHR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; a missing seed is 0: the next draw is (12345 >> 16) / 32768 = 0
    SYS_N_N RANDOMIZE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N RND, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N HAS_KEY, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; UNSET equals UNSET
    SYS_N_N HAS_VALUE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N FREE_KEY, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N FREE_VALUE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N CLEAR, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N INSERT, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N SLEEP_MS, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N FILE_EXISTS, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N FREE_FILE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; there is no file called "Unset" here
    SYS_N_N OPEN_FILE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
.line 2
    SYS_N_N FILE_READ, 0
    END
