; Operands the machine cannot use are refused only when their instruction runs: the jumped-over
; junk below is harmless, the executed one stops the run naming its opcode.
.file "junk"
.line 1
    JMP ok
    LOAD_R_N #12, 1
    MLOAD_S #99
    JMP #-1
    SYS_N_N #23, 0
ok:
    PUSH_S "skipped the junk"
    SYS_N_N PLN, 1
.line 9
    MOVE_R_R r0, #10
    END
