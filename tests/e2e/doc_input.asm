; Console input: a guessing game. ReadLine gives "" at the end of input, so an empty line or the
; end of input ends the game.
    SYS RANDOMIZE 7                 ; a fixed seed: the same number in every run
    SYS RND 1, 100                  ; 1 to 100
    MOVE_R_R r1, r0                 ; keep it: the next command overwrites r0
ask:
    SYS PLN "Your guess?"
    SYS READ_LINE                   ; r0 := the line, without its line feed
    MOVE_R_R r2, r0
    JMPF_R r2, bye                  ; "" is false: end of input (or an empty line)
    NUM_R r2                        ; the text as a number ("abc" gives 0)
    MOVE_R_R r3, r2
    LT_R_R r3, r1
    JMPT_R r3, higher
    MOVE_R_R r3, r2
    GT_R_R r3, r1
    JMPT_R r3, lower
    SYS PLN "Right!"
    END
higher:
    SYS PLN "Higher."
    JMP ask
lower:
    SYS PLN "Lower."
    JMP ask
bye:
    SYS PLN "Bye."
    END
