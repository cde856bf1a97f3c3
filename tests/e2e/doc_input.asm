; Console input: a guessing game. ReadLine gives "" at the end of input, so an empty line or the
; end of input ends the game.
    PUSH_N 7
    SYS_N_N RANDOMIZE, 1            ; a fixed seed: the same number in every run
    PUSH_N 1
    PUSH_N 100
    SYS_N_N RND, 2                  ; 1 to 100
    MOVE_R_R r1, r0                 ; keep it: the next command overwrites r0
ask:
    PUSH_S "Your guess?"
    SYS_N_N PLN, 1
    SYS_N_N READ_LINE, 0            ; r0 := the line, without its line feed
    MOVE_R_R r2, r0
    JMPF_R r2, bye                  ; "" is false: end of input (or an empty line)
    NUM_R r2                        ; the text as a number ("abc" gives 0)
    MOVE_R_R r3, r2
    LT_R_R r3, r1
    JMPT_R r3, higher
    MOVE_R_R r3, r2
    GT_R_R r3, r1
    JMPT_R r3, lower
    PUSH_S "Right!"
    SYS_N_N PLN, 1
    END
higher:
    PUSH_S "Higher."
    SYS_N_N PLN, 1
    JMP ask
lower:
    PUSH_S "Lower."
    SYS_N_N PLN, 1
    JMP ask
bye:
    PUSH_S "Bye."
    SYS_N_N PLN, 1
    END
