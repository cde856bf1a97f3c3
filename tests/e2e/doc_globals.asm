; Set and read a global variable: score = 10, then score = score + 5, then print it.
    MGLOBAL                         ; the cursor on the table of globals
    MADD_S "score"                  ; create the field if it does not exist (value UNSET)
    MLOAD_S "score"                 ; the cursor on the variable
    MSET_N 10                       ; store a number

    OPT_LOADSINGLEVARG_R_S r1, "score"   ; read a global into a register, wherever the cursor is
    LOAD_R_N r2, 5
    ADD_R_R r1, r2
    MGLOBAL                         ; write it back: cursor on the variable, store the register
    MLOAD_S "score"
    MSET_R r1

    PUSH_S "score = "
    OPT_LOADSINGLEVARG_R_S r0, "score"
    ADD                             ; r0 := "score = " + r0
    SYS PLN r0

; Reading a global that does not exist stops the run, so ask first: the globals table itself
; goes into a register with MGET_R.
    MGLOBAL
    MGET_R r1
    SYS HAS_KEY r1, "lives"         ; r0 := 1 or 0
    JMPT_R r0, has_lives
    SYS PLN "no lives yet"
has_lives:
    END
