; What a shell command started by the program inherits: its ignored signals as /proc shows them.
    PUSH_S "grep SigIgn /proc/self/status"
    SYS_N_N CAPTURE, 1
    PUSH_R r0
    SYS_N_N WRITE, 1
    END
