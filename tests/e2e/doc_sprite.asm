; A sprite: an 8 x 8 image drawn by the program, magenta as the colour key, drawn twice onto the
; back buffer: in its own colours (the colour set to white first) and tinted red.
    PUSH_S "Sprite"
    PUSH_N 64
    PUSH_N 48
    SYS_N_N SET_WINDOW, 3           ; the back buffer (image 65537) becomes the target
    PUSH_N 8
    PUSH_N 8
    SYS_N_N CREATE_IMAGE, 2         ; a new black 8 x 8 image; r0 := its id (1 here)
    MOVE_R_R r1, r0

    PUSH_R r1
    SYS_N_N SET_IMAGE, 1            ; draw into the sprite
    PUSH_N 255
    PUSH_N 0
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0                  ; magenta background ...
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 2
    PUSH_N 2
    PUSH_N 4
    PUSH_N 4
    PUSH_N 1
    SYS_N_N DRAW_RECT, 5            ; ... and a white 4 x 4 square in the middle
    PUSH_R r1
    PUSH_N 255
    PUSH_N 0
    PUSH_N 255
    SYS_N_N SET_IMAGE_COLOR_KEY, 4  ; magenta pixels are not drawn

    PUSH_N 65537
    SYS_N_N SET_IMAGE, 1            ; back to the screen
    PUSH_N 0
    PUSH_N 0
    PUSH_N 128
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0                  ; a dark blue screen
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3            ; white: images keep their own colours
    PUSH_R r1
    PUSH_N 10
    PUSH_N 10
    SYS_N_N DRAW_IMAGE, 3
    PUSH_N 255
    PUSH_N 0
    PUSH_N 0
    SYS_N_N SET_COLOR, 3            ; red: images (and text) are tinted by the colour
    PUSH_R r1
    PUSH_N 30
    PUSH_N 10
    SYS_N_N DRAW_IMAGE, 3

    LOAD_R_L r9, show
    PUSH_N 13                       ; the first sprite's square: white
    PUSH_N 13
    CALL_R r9, 1
    PUSH_N 33                       ; the second one's: tinted red
    PUSH_N 13
    CALL_R r9, 1
    PUSH_N 10                       ; the sprite's corner: keyed out, the screen shows through
    PUSH_N 10
    CALL_R r9, 1
    END

; show(x, y): prints "x,y: r g b" of the back buffer's pixel.
show:
    MLOCAL
    OPT_LOADPARAM_S "y"
    OPT_LOADPARAM_S "x"
    OPT_LOADSINGLEVAR_R_S r5, "x"
    OPT_LOADSINGLEVAR_R_S r6, "y"
    PUSH_R r5
    PUSH_R r6
    SYS_N_N GET_PIXEL, 2            ; r0 := {0: r, 1: g, 2: b, 3: a}
    MOVE_R_R r7, r0
    LOAD_R_S r4, ","
    ADD_R_R r5, r4
    ADD_R_R r5, r6
    LOAD_R_S r4, ":"
    ADD_R_R r5, r4
    LOAD_R_N r3, 0
show_next:
    LOAD_R_S r4, " "
    ADD_R_R r5, r4
    MLOAD_R r7
    MLOAD_R r3
    MGET_R r4
    ADD_R_R r5, r4
    LOAD_R_N r4, 1
    ADD_R_R r3, r4
    MOVE_R_R r4, r3
    LOAD_R_N r2, 3
    LT_R_R r4, r2
    JMPT_R r4, show_next
    PUSH_R r5
    SYS_N_N PLN, 1
    RET
