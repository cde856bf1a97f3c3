; Slicing a large string: a text of about 55 KB built once, then short pieces cut from it, searched
; in it and measured.
;   big = ""  k = 0
;   while k < 6000 { big = big + "item" + k + ";"; k = k + 1 }
;   i = 0  total = 0  acc = ""
;   while i < 40000 {
;     p = (i * 37) % 50000
;     piece = MidStr(big, p, 8)
;     total = total + Len(piece) + InStr(big, ";", p) - p + Len(big)
;     acc = acc + piece
;     if Len(acc) > 200 { acc = "" }
;     i = i + 1
;   }
;   Pln(total)
    MGLOBAL
    MPUSH
    OPT_MALS_S "big"
    LOAD_R_S r0, ""
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "k"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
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
    OPT_MALS_S "acc"
    LOAD_R_S r0, ""
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "p"
    LOAD_R_N r0, 0
    OPT_MSSP_R r0
    MGLOBAL
    MPUSH
    OPT_MALS_S "piece"
    LOAD_R_S r0, ""
    OPT_MSSP_R r0
build:
    OPT_LOADSINGLEVARG_R_S r0, "k"
    PUSH_R r0
    LOAD_R_N r0, 6000
    LT
    JMPF_R r0, loop
    ; big = big + "item" + k + ";"
    MGLOBAL
    MLOAD_S "big"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "big"
    PUSH_R r0
    LOAD_R_S r0, "item"
    ADD
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "k"
    ADD
    PUSH_R r0
    LOAD_R_S r0, ";"
    ADD
    OPT_MSSP_R r0
    ; k = k + 1
    MGLOBAL
    MLOAD_S "k"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "k"
    PUSH_R r0
    LOAD_R_N r0, 1
    ADD
    OPT_MSSP_R r0
    JMP build
loop:
    OPT_LOADSINGLEVARG_R_S r0, "i"
    PUSH_R r0
    LOAD_R_N r0, 40000
    LT
    JMPF_R r0, done
    ; p = (i * 37) % 50000
    MGLOBAL
    MLOAD_S "p"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "i"
    LOAD_R_N r1, 37
    MUL_R_R r0, r1
    LOAD_R_N r1, 50000
    MOD_R_R r0, r1
    OPT_MSSP_R r0
    ; piece = MidStr(big, p, 8)
    MGLOBAL
    MLOAD_S "piece"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "big"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "p"
    PUSH_R r0
    PUSH_N 8
    SYS_N_N MID_STR, 3
    OPT_MSSP_R r0
    ; total = total + Len(piece) + InStr(big, ";", p) - p + Len(big)
    MGLOBAL
    MLOAD_S "total"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "total"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r1, "piece"
    LEN_R_R r0, r1
    ADD
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "big"
    PUSH_R r0
    PUSH_S ";"
    OPT_LOADSINGLEVARG_R_S r0, "p"
    PUSH_R r0
    SYS_N_N IN_STR, 3
    ADD
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "p"
    SUB
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r1, "big"
    LEN_R_R r0, r1
    ADD
    OPT_MSSP_R r0
    ; acc = acc + piece
    MGLOBAL
    MLOAD_S "acc"
    MPUSH
    OPT_LOADSINGLEVARG_R_S r0, "acc"
    PUSH_R r0
    OPT_LOADSINGLEVARG_R_S r0, "piece"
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
    PUSH_R r0
    SYS_N_N PLN, 1
    END
