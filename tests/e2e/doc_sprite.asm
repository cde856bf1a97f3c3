; A sprite: an 8 x 8 image drawn by the program, magenta as the colour key, drawn twice onto the
; back buffer: in its own colours (the colour set to white first) and tinted red.
    SYS SET_WINDOW "Sprite", 64, 48 ; the back buffer (image BACKBUFFER) becomes the target
    SYS CREATE_IMAGE 8, 8           ; a new black 8 x 8 image; r0 := its id (1 here)
    MOVE_R_R r1, r0

    SYS SET_IMAGE r1                ; draw into the sprite
    SYS SET_COLOR 255, 0, 255
    SYS CLS                         ; magenta background ...
    SYS SET_COLOR 255, 255, 255
    SYS DRAW_RECT 2, 2, 4, 4, 1     ; ... and a white 4 x 4 square in the middle
    SYS SET_IMAGE_COLOR_KEY r1, 255, 0, 255   ; magenta pixels are not drawn

    SYS SET_IMAGE BACKBUFFER        ; back to the screen (65537)
    SYS SET_COLOR 0, 0, 128
    SYS CLS                         ; a dark blue screen
    SYS SET_COLOR 255, 255, 255     ; white: images keep their own colours
    SYS DRAW_IMAGE r1, 10, 10
    SYS SET_COLOR 255, 0, 0         ; red: images (and text) are tinted by the colour
    SYS DRAW_IMAGE r1, 30, 10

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
    SYS GET_PIXEL r5, r6            ; r0 := {0: r, 1: g, 2: b, 3: a}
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
    SYS PLN r5
    RET
