; Included first, so the program's code starts after this jump.
    JMP past_strings
.const GREETING "hello"

; shout_twice(text): the text in upper case, twice.
shout_twice:
    MLOCAL
    OPT_LOADPARAM_S "text"
    OPT_LOADSINGLEVAR_R_S r1, "text"
    SYS UPPER_STR r1
    MOVE_R_R r1, r0
    ADD_R_R r0, r1
    RET
past_strings:
