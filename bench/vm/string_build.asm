; String building: concatenation of text and numbers, lengths and byte-wise comparisons.
;   i = 0  total = 0  count = 0  acc = ""
;   while i < 300000 {
;     line = "item" + i + ":" + i % 10
;     total = total + Len(line)
;     if line < "item5" { count = count + 1 }
;     acc = acc + line
;     if Len(acc) > 200 { acc = "" }
;     i = i + 1
;   }
;   Pln(total * 1000000 + count)
    MGLOBAL
    MPUSH
    OPT_MALS_S "i"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "total"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "count"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "acc"
    LOAD_R_S r0, ""
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "line"
    LOAD_R_S r0, ""
    OPT_MSSP_R r0
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 300000
    LT
    JMPF_R r0, done
    ; line = "item" + i + ":" + i % 10
    MGLOBAL
    MLOAD_S "line"
    MPUSH
    LOAD_R_S r0, "item"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "i"
    ADD
    PUSH_R r0
    LOAD_R_S r0, ":"
    ADD
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 10
    MOD_R_R r0, r1
    ADD
    OPT_MSSP_R r0
    ; total = total + Len(line)
    MGLOBAL
    MLOAD_S "total"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "total"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r1, "line"
    LEN_R_R r0, r1
    ADD
    OPT_MSSP_R r0
    ; if line < "item5" { count = count + 1 }
    OPT_LOADSINGLEVARG_R_S r0, "line"
    PUSH_R r0
    LOAD_R_S r0, "item5"
    LT
    JMPF_R r0, append
    MGLOBAL
    MLOAD_S "count"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "count"
    PUSH_R r0
    LOAD_R_N r0, 1
    ADD
    OPT_MSSP_R r0
append:
    ; acc = acc + line
    MGLOBAL
    MLOAD_S "acc"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "acc"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "line"
    ADD
    OPT_MSSP_R r0
    ; if Len(acc) > 200 { acc = "" }
    OPT_LOADSINGLEVARG_R_S r1, "acc"
    LEN_R_R r0, r1
    PUSH_R r0
    LOAD_R_N r0, 200
    GT
    JMPF_R r0, next
    MGLOBAL
    MLOAD_S "acc"
    MSET_S ""
next:
    ; i = i + 1
    MGLOBAL
    MLOAD_S "i"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 1
    ADD
    OPT_MSSP_R r0
    JMP loop
done:
    OPT_LOADSINGLEVARG_R_S r0, "total"
    LOAD_R_N r1, 1000000
    MUL_R_R r0, r1
    OPT_LOADSINGLEVARG_R_S r1, "count"
    ADD_R_R r0, r1
    PUSH_R r0
    SYS_N_N PLN, 1
    END
