; Sprites: a sprite sheet with a colour key and a grid of cells, tinted and translucent blits,
; FrameSleepMS pacing and keyboard movement.
;
; The sheet (assets/sprites.png, made by assets/make-assets.py) holds 4 x 2 cells of 16 x 16
; pixels on magenta: cells 0-3 are the walking figure, 4 grass, 5 brick, 6 a coin, 7 a star.
; Magenta becomes transparent through the colour key, so the figure blends over the ground.
;
; Interactive (run from examples/, after the assets exist):
;     build/renv-asm examples/sprites.asm -o /tmp/sprites && (cd examples && /tmp/sprites)
; arrow keys walk, Escape or closing the window ends.
; Headless: /tmp/sprites --headless walks a fixed route, saves sprites.png and prints a summary.
;
; Registers: r1, r2 the player's position; r3 the frame number; r4 the sheet's image id;
; r5 1 while walking; r6, r7 loop counters; r8 scratch; r9 1 when headless.

.const W 160
.const H 120
.const FPS 30
.const STEP 2
.const MAX_X 144                       ; W - 16
.const MAX_Y 104                       ; H - 16
; the headless route, one letter a frame: L, R, U, D a step that way, "." stand still
.const ROUTE "RRRRRRRRRRRRRRRRRRRRDDDDDDDDDDDDDDDDRRRRRRRRRRRRRRRRUUUUUUUU....LLLLLLLL"

    OPT_LOADSINGLEVARG_R_S r1, "args"
    SYS HAS_VALUE r1, "--headless"
    MOVE_R_R r9, r0

    SYS SET_WINDOW "Sprites", W, H, 0, 3
    SYS SET_REDRAW 0                    ; present once a frame, not after every blit
    SYS LOAD_IMAGE "assets/sprites.png", 4, 2
    MOVE_R_R r4, r0
    JMPT_R r4, loaded
    SYS PLN "sprites: cannot load assets/sprites.png (run assets/make-assets.py first)"
    END
loaded:
    SYS SET_IMAGE_COLOR_KEY r4, 255, 0, 255

    LOAD_R_N r1, 20
    LOAD_R_N r2, 40
    LOAD_R_N r3, 0

frame:
; ---- input: the route when headless, the arrow keys otherwise --------------------------------
    LOAD_R_N r5, 0
    JMPF_R r9, keyboard
    LOAD_R_S r8, ROUTE
    LEN_R_R r8, r8
    MOVE_R_R r0, r3
    LT_R_R r0, r8
    JMPF_R r0, finish
    SYS MID_STR ROUTE, r3, 1
    MOVE_R_R r8, r0
    LOAD_R_S r0, "L"
    EQ_R_R r0, r8
    JMPT_R r0, go_left
    LOAD_R_S r0, "R"
    EQ_R_R r0, r8
    JMPT_R r0, go_right
    LOAD_R_S r0, "U"
    EQ_R_R r0, r8
    JMPT_R r0, go_up
    LOAD_R_S r0, "D"
    EQ_R_R r0, r8
    JMPT_R r0, go_down
    JMP moved
keyboard:
    SYS KEY_DOWN VK_ESCAPE
    JMPT_R r0, finish
    SYS KEY_DOWN VK_LEFT
    JMPT_R r0, go_left
    SYS KEY_DOWN VK_RIGHT
    JMPT_R r0, go_right
    SYS KEY_DOWN VK_UP
    JMPT_R r0, go_up
    SYS KEY_DOWN VK_DOWN
    JMPT_R r0, go_down
    JMP moved
go_left:
    LOAD_R_N r8, STEP
    SUB_R_R r1, r8
    JMP stepped
go_right:
    LOAD_R_N r8, STEP
    ADD_R_R r1, r8
    JMP stepped
go_up:
    LOAD_R_N r8, STEP
    SUB_R_R r2, r8
    JMP stepped
go_down:
    LOAD_R_N r8, STEP
    ADD_R_R r2, r8
stepped:
    LOAD_R_N r5, 1
; keep the figure on the grass: x in 0..W-16, y in 16..H-16
    LOAD_R_N r0, 0
    MAX_R_R r1, r0
    LOAD_R_N r0, MAX_X
    MIN_R_R r1, r0
    LOAD_R_N r0, 16
    MAX_R_R r2, r0
    LOAD_R_N r0, MAX_Y
    MIN_R_R r2, r0
moved:

; ---- the ground: a row of bricks, then grass, each tile blitted from its cell of the grid ------
    SYS SET_COLOR 255, 255, 255
    LOAD_R_N r7, 0
tile_row:
    LOAD_R_N r6, 0
    LOAD_R_N r8, 4                      ; grass, except on the top row (y 0 is false)
    JMPT_R r7, tile
    LOAD_R_N r8, 5
tile:
    SYS DRAW_IMAGE r4, r6, r7, r8
    LOAD_R_N r0, 16
    ADD_R_R r6, r0
    LOAD_R_N r0, W
    GT_R_R r0, r6
    JMPT_R r0, tile                     ; while x < W
    LOAD_R_N r0, 16
    ADD_R_R r7, r0
    LOAD_R_N r0, H
    GT_R_R r0, r7
    JMPT_R r0, tile_row

; ---- coins and stars: the grid cells 6 and 7, swapping every 8 frames -------------------------
    MOVE_R_R r8, r3
    LOAD_R_N r0, 16
    MOD_R_R r8, r0
    LOAD_R_N r0, 8
    LT_R_R r8, r0                       ; 1 in the first half of 16 frames
    LOAD_R_N r0, 7
    SUB_R_R r0, r8                      ; 6 or 7
    MOVE_R_R r8, r0
    SYS DRAW_IMAGE r4, 120, 24, r8
    SYS DRAW_IMAGE r4, 136, 88, r8
    SYS DRAW_IMAGE r4, 24, 96, r8

; ---- tinted copies: the colour multiplies the sheet's pixels (it can only darken) -------------
    SYS SET_COLOR 255, 90, 90
    SYS DRAW_IMAGE r4, 70, 24, 0
    SYS SET_COLOR 90, 255, 90
    SYS DRAW_IMAGE r4, 88, 24, 0
    SYS SET_COLOR 110, 110, 255
    SYS DRAW_IMAGE r4, 106, 24, 0

; ---- a translucent shadow a little behind the player: alpha 96 of 255 fades the whole cell -------
    SYS SET_COLOR 0, 0, 0, 96
    MOVE_R_R r6, r1
    LOAD_R_N r0, 3
    ADD_R_R r6, r0
    MOVE_R_R r7, r2
    LOAD_R_N r0, 2
    ADD_R_R r7, r0
    SYS DRAW_IMAGE r4, r6, r7, 0

; ---- the player: one of four walking cells while moving, cell 0 standing ------------------------
    SYS SET_COLOR 255, 255, 255
    LOAD_R_N r8, 0
    JMPF_R r5, stand
    MOVE_R_R r8, r3
    LOAD_R_N r0, 4
    DIV_R_R r8, r0
    INT_R r8
    MOD_R_R r8, r0                      ; (frame / 4) mod 4
stand:
    SYS DRAW_IMAGE r4, r1, r2, r8

; ---- status line in the default font, tinted yellow ---------------------------------------------
    SYS SET_COLOR 255, 255, 0
    SYS SET_CARET 2, 4
    PUSH_S "x "
    MOVE_R_R r0, r1
    ADD
    PUSH_R r0
    LOAD_R_S r0, " y "
    ADD
    PUSH_R r0
    MOVE_R_R r0, r2
    ADD
    MOVE_R_R r8, r0
    SYS WRITE r8

    SYS REDRAW_WINDOW
    SYS FRAME_SLEEP_MS FPS
    LOAD_R_N r0, 1
    ADD_R_R r3, r0
    JMP frame

finish:
    JMPF_R r9, done
    SYS SAVE_IMAGE BACKBUFFER, "sprites.png"
    PUSH_S "sprites: "
    MOVE_R_R r0, r3
    ADD
    PUSH_R r0
    LOAD_R_S r0, " frames, player at "
    ADD
    PUSH_R r0
    MOVE_R_R r0, r1
    ADD
    PUSH_R r0
    LOAD_R_S r0, ","
    ADD
    PUSH_R r0
    MOVE_R_R r0, r2
    ADD
    MOVE_R_R r8, r0
    SYS PLN r8
done:
    END
