; Prints a greeting: Pln takes its one argument from the value stack.
    PUSH_S "Hello, world"
    SYS_N_N PLN, 1
    END
