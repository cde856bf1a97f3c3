; Says it has started, then loops without calling any command: only a jump can notice a stop.
    PUSH_S "started"
    SYS_N_N PLN, 1
spin:
    JMP spin
