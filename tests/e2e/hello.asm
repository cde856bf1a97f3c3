; The smallest complete program: one Pln from the value stack.
    PUSH_S "Hello, world"
    SYS_N_N PLN, 1
    END
