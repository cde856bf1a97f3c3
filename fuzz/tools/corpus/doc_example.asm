; The complete example of docs/assembly.md; keep the two the same.
; Calls a subroutine that adds its two parameters, then prints "sum = 5".
.file "example"
.line 1
    PUSH_N 2                ; arguments go on the value stack, first one first
    PUSH_N 3
    LOAD_R_L r9, add        ; the subroutine's label in a register
    CALL_R r9, 1            ; B: initial bucket count of the local table
.line 2
    PUSH_S "sum = "
    ADD                     ; r0 := popped value + r0 (text, since one side is text)
    PUSH_R r0
    SYS_N_N PLN, 1          ; Pln with one argument; the result lands in r0
    END

.line 10
add:
    MLOCAL                  ; the cursor on the call's local table
    OPT_LOADPARAM_S "b"     ; parameters are popped last first
    OPT_LOADPARAM_S "a"
    OPT_LOADSINGLEVAR_R_S r0, "a"
    OPT_LOADSINGLEVAR_R_S r1, "b"
    ADD_R_R r0, r1
    RET                     ; the result stays in r0
