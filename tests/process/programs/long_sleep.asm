; Says it has started, waits a minute, then prints a line that a stopped run never prints.
    PUSH_S "started"
    SYS_N_N PLN, 1
    PUSH_N 60000
    SYS_N_N SLEEP_MS, 1
    PUSH_S "woke"
    SYS_N_N PLN, 1
    END
