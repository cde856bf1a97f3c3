; Out-of-range operands and unknown opcodes.
    .op 0, 0, 0
    .op 200, 1, 2
    MLOAD_S #99
    PUSH_R #12
    LOAD_R_N #-3, 1
    JMP #100000
    END
