; A game loop: a box moves right by itself and with the arrow keys, 60 frames a second, for
; 30 frames or until Escape. Drawing goes to the back buffer with auto-redraw off, and each frame
; is shown with RedrawWindow. Runs without a display too: the back buffer is still there.
.const FPS 60
.const FRAMES 30
    SYS SET_WINDOW "Game loop", 160, 120   ; a 160 x 120 back buffer, the drawing target now
    SYS SET_REDRAW 0                ; no presentation after every drawing command

    MGLOBAL                         ; globals x and frame
    MADD_S "x"
    MLOAD_S "x"
    MSET_N 10
    MGLOBAL
    MADD_S "frame"
    MLOAD_S "frame"
    MSET_N 0
    LOAD_R_L r8, draw

frame:
; input: key flags are read as they were at the end of the last wait
    OPT_LOADSINGLEVARG_R_S r1, "x"
    LOAD_R_N r2, 2
    ADD_R_R r1, r2                  ; x += 2 every frame
    SYS KEY_DOWN VK_RIGHT
    JMPF_R r0, no_right
    LOAD_R_N r2, 4
    ADD_R_R r1, r2
no_right:
    SYS KEY_DOWN VK_LEFT
    JMPF_R r0, no_left
    LOAD_R_N r2, 4
    SUB_R_R r1, r2
no_left:
    MGLOBAL
    MLOAD_S "x"
    MSET_R r1
    SYS KEY_DOWN VK_ESCAPE          ; Escape ends the game
    JMPT_R r0, game_over

; pace: 1 = on time, draw the frame; 0 = late, skip drawing this one
    SYS FRAME_SLEEP_MS FPS
    JMPF_R r0, drawn
    CALL_R r8, 1                    ; draw()
drawn:
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r2, 1
    ADD_R_R r1, r2
    MGLOBAL
    MLOAD_S "frame"
    MSET_R r1
    LOAD_R_N r2, FRAMES
    LT_R_R r1, r2
    JMPT_R r1, frame

game_over:
    CALL_R r8, 1                    ; the last frame, drawn whatever the pacer said
    PUSH_S "x = "
    OPT_LOADSINGLEVARG_R_S r0, "x"
    ADD
    SYS PLN r0
    OPT_LOADSINGLEVARG_R_S r1, "x"
    LOAD_R_N r2, 5
    ADD_R_R r1, r2
    SYS GET_PIXEL r1, 55            ; the box's middle is yellow ...
    LOAD_R_L r9, print_pixel
    CALL_R r9, 1
    SYS GET_PIXEL 5, 5              ; ... and the background black
    CALL_R r9, 1
    END

; draw(): clear the screen, draw the box at x, show the frame.
draw:
    SYS SET_COLOR 0, 0, 0
    SYS CLS
    SYS SET_COLOR 0xFF, 0xFF, 0
    OPT_LOADSINGLEVARG_R_S r1, "x"
    SYS DRAW_RECT r1, 50, 10, 10, 1 ; filled 10 x 10 at (x, 50)
    SYS REDRAW_WINDOW
    RET

; print_pixel(): prints the table {0: r, 1: g, 2: b, 3: a} that GetPixel left in r0.
print_pixel:
    MOVE_R_R r5, r0
    LOAD_R_S r6, ""
    LOAD_R_N r7, 0
pp_next:
    MLOAD_R r5
    MLOAD_R r7
    MGET_R r4
    ADD_R_R r6, r4
    LOAD_R_S r4, " "
    ADD_R_R r6, r4
    LOAD_R_N r4, 1
    ADD_R_R r7, r4
    MOVE_R_R r4, r7
    LOAD_R_N r3, 4
    LT_R_R r4, r3
    JMPT_R r4, pp_next
    SYS PLN r6
    RET
