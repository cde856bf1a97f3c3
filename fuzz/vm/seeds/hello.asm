    PUSH_S "Hello, world"
    SYS_N_N PLN, 1
    END
