; The memory cursor and the saved cursors follow a value that INSERT or FREE_KEY moves to another
; key, and a value freed under a cursor stays readable and writable through it.
    NEWTBL_R r5
    SYS INSERT r5, 0, "a"
    SYS INSERT r5, 1, "b"
    SYS INSERT r5, 2, "c"
    MLOAD_R r5
    MLOAD_N 1
    MPUSH                           ; saved cursor: "b" at key 1
    MLOAD_R r5
    MLOAD_N 0                       ; cursor: "a" at key 0
    SYS INSERT r5, 0, "z"           ; "a" moves to 1, "b" to 2, "c" to 3
    MGET_R r1
    SYS PLN r1                      ; a
    MSET_S "A"
    MPOP
    MGET_R r1
    SYS PLN r1                      ; b
    MSET_S "B"
    MLOAD_R r5
    MLOAD_N 0
    MGET_R r1
    SYS PLN r1                      ; z
    MLOAD_R r5
    MLOAD_N 1
    MGET_R r1
    SYS PLN r1                      ; A
    MLOAD_R r5
    MLOAD_N 2
    MGET_R r1
    SYS PLN r1                      ; B
    MLOAD_R r5
    MLOAD_N 3
    MGET_R r1
    SYS PLN r1                      ; c
    MLOAD_R r5
    MLOAD_N 0
    MPUSH                           ; saved cursor: "z" at key 0
    MLOAD_R r5
    MLOAD_N 2                       ; cursor: "B" at key 2
    SYS FREE_KEY r5, 0              ; "z" goes; "A" moves to 0, "B" to 1, "c" to 2
    MGET_R r1
    SYS PLN r1                      ; B
    MSET_S "B2"
    MPOP
    MGET_R r1
    SYS PLN r1                      ; z, kept for the cursor
    MSET_S "written"
    MGET_R r1
    SYS PLN r1                      ; written
    GC
    MLOAD_R r5
    MLOAD_N 0
    MGET_R r1
    SYS PLN r1                      ; A
    MLOAD_R r5
    MLOAD_N 1
    MGET_R r1
    SYS PLN r1                      ; B2
    MLOAD_R r5
    MLOAD_N 2
    MGET_R r1
    SYS PLN r1                      ; c
    SIZEOF_R_R r6, r5
    SYS PLN r6                      ; 3
    END
