; Build a table: player = {name: "Ada", hp: 3, items: {0: "sword", 1: "key"}}, then read
; player.items[1], count the items and take one out again.
    NEWTBL_R r1                     ; a new empty table in r1
    MLOAD_R r1                      ; a register holding a table can be the cursor itself
    MADD_S "name"
    MLOAD_S "name"
    MSET_S "Ada"
    MLOAD_R r1                      ; back to the table: fields are set one cursor walk each
    MADD_S "hp"
    MLOAD_S "hp"
    MSET_N 3

    NEWTBL_R r2                     ; a list: values under the integer keys 0, 1, 2, ...
    SYS INSERT r2, 0, "sword"       ; TblInsert(list, 0, "sword")
    SYS INSERT r2, 1, "key"

    MLOAD_R r1
    MADD_S "items"
    MLOAD_S "items"
    MSET_R r2                       ; player.items = the list (the same table, not a copy)

    MGLOBAL                         ; keep the table in a global, where the collector finds it
    MADD_S "player"
    MLOAD_S "player"
    MSET_R r1

; player.items[1]
    MGLOBAL
    MLOAD_S "player"
    MLOAD_S "items"
    MLOAD_N 1
    MGET_R r3                       ; "key"
    SYS PLN r3

; the number of entries
    OPT_LOADSINGLEVARG_R_S r4, "player"
    MLOAD_R r4
    MLOAD_S "items"
    MGET_R r5                       ; r5: the list (again the same table)
    SIZEOF_R_R r6, r5               ; 2
    PUSH_S "items: "
    MOVE_R_R r0, r6
    ADD
    SYS PLN r0                      ; items: 2

; TblFreeKey closes the gap: "key" moves down to 0
    SYS FREE_KEY r5, 0
    MLOAD_R r5
    MLOAD_N 0
    MGET_R r3
    SYS PLN r3                      ; key
    END
