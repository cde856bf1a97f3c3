; Paint: mouse buttons, filled polygons, saving to PNG and clipboard text.
;
; The picture lives in an image of its own (the canvas) that is drawn into the window every
; frame under a palette bar. Left button: pick a colour in the bar, or draw on the canvas.
; Right button: add a corner to a polygon (its outline shows while it grows); Return fills it.
; S saves the canvas as drawing.png, C puts a line about the picture on the clipboard.
;
;     build/renv-asm examples/paint.asm -o /tmp/paint && /tmp/paint
; Escape or closing the window ends.
; Headless: /tmp/paint --headless plays the events of SCRIPT instead of reading the mouse and
; the keys (one event a frame), then loads drawing.png back, saves the window as paint.png and
; prints what it did.
;
; Registers hold only scratch values here; the state is in globals: the input of the frame
; (mx, my, left, right, key), the stroke (down, lastX, lastY), the colour, the polygon corners
; (poly on the canvas, preview in the window) and the counts.

.const W 240
.const H 180
.const BAR 20                            ; the palette bar's height; the canvas lies below it
.const CANVAS_H 160
.const PALETTE "0 0 0 255 255 255 220 40 40 250 150 30 250 230 60 50 170 60 50 90 220 150 60 190"
; one event a frame: "drag X Y" (left button held at X, Y), "move X Y" (no button),
; "corner X Y" (a right click at X, Y), "fill", "save", "copy"
.const SCRIPT "drag 195 10;drag 20 170;drag 220 170;move 0 0;drag 105 10;corner 50 150;corner 50 100;corner 130 100;corner 130 150;fill;drag 75 10;corner 40 100;corner 90 60;corner 140 100;fill;drag 135 10;drag 180 40;drag 200 40;drag 200 60;drag 180 60;drag 180 40;move 0 0;drag 165 10;corner 170 110;corner 200 110;corner 185 80;save;copy"

    MGLOBAL
    MADD_S "mx"
    MADD_S "my"
    MADD_S "left"
    MADD_S "right"
    MADD_S "key"
    MADD_S "down"
    MADD_S "lastX"
    MADD_S "lastY"
    MADD_S "colour"
    MADD_S "strokes"
    MADD_S "polygons"
    MADD_S "corners"
    MADD_S "event"
    MADD_S "headless"
    MADD_S "palette"
    MADD_S "script"
    MADD_S "poly"
    MADD_S "preview"
    MADD_S "canvas"
    MLOAD_S "colour"
    MSET_N 0
    MGLOBAL
    MLOAD_S "strokes"
    MSET_N 0
    MGLOBAL
    MLOAD_S "polygons"
    MSET_N 0
    MGLOBAL
    MLOAD_S "event"
    MSET_N 0
    OPT_LOADSINGLEVARG_R_S r1, "args"
    SYS HAS_VALUE r1, "--headless"
    MGLOBAL
    MLOAD_S "headless"
    MSET_R r0
    SYS SPLIT_STR PALETTE, " "          ; 24 components: colour i is at 3i, 3i+1, 3i+2
    MGLOBAL
    MLOAD_S "palette"
    MSET_R r0
    SYS SPLIT_STR SCRIPT, ";"
    MGLOBAL
    MLOAD_S "script"
    MSET_R r0
    LOAD_R_L r9, new_polygon
    CALL_R r9, 1

    SYS SET_WINDOW "Paint", W, H, 0, 3
    SYS SET_REDRAW 0
    SYS CREATE_IMAGE W, CANVAS_H
    MOVE_R_R r1, r0
    MGLOBAL
    MLOAD_S "canvas"
    MSET_R r1
    SYS SET_IMAGE r1
    SYS SET_COLOR 255, 255, 255
    SYS CLS
    SYS SET_IMAGE BACKBUFFER

frame:
    LOAD_R_L r9, read_input
    CALL_R r9, 1
    JMPF_R r0, finish
    LOAD_R_L r9, handle
    CALL_R r9, 1
    LOAD_R_L r9, redraw
    CALL_R r9, 1
    SYS FRAME_SLEEP_MS 60
    JMP frame

finish:
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPF_R r0, done
; the saved file comes back as an image like any other
    SYS LOAD_IMAGE "drawing.png"
    MOVE_R_R r1, r0
    SYS IMAGE_WIDTH r1
    LOAD_R_S r2, "drawing.png loads back as "
    ADD_R_R r2, r0
    LOAD_R_S r0, " x "
    ADD_R_R r2, r0
    SYS IMAGE_HEIGHT r1
    ADD_R_R r2, r0
    SYS PLN r2
    SYS SAVE_IMAGE BACKBUFFER, "paint.png"
done:
    END

; ---- read_input: the frame's input into the globals; r0 = 0 to end ------------------------------
read_input:
    MGLOBAL
    MLOAD_S "key"
    MSET_S ""
    MGLOBAL
    MLOAD_S "right"
    MSET_N 0
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPT_R r0, scripted
    SYS KEY_DOWN VK_ESCAPE
    JMPT_R r0, input_end
    SYS MOUSE_X
    MGLOBAL
    MLOAD_S "mx"
    MSET_R r0
    SYS MOUSE_Y
    MGLOBAL
    MLOAD_S "my"
    MSET_R r0
    SYS MOUSE_DOWN 0                    ; 1 while the left button is held
    MGLOBAL
    MLOAD_S "left"
    MSET_R r0
    SYS MOUSE_DOWN 1, 1                 ; a right click, taken once
    MGLOBAL
    MLOAD_S "right"
    MSET_R r0
    LOAD_R_S r1, "fill"
    SYS KEY_DOWN VK_RETURN, 1           ; read and clear: one fill a press
    JMPT_R r0, got_key
    LOAD_R_S r1, "save"
    SYS KEY_DOWN VK_S, 1
    JMPT_R r0, got_key
    LOAD_R_S r1, "copy"
    SYS KEY_DOWN VK_C, 1
    JMPT_R r0, got_key
    LOAD_R_N r0, 1
    RET

scripted:
    OPT_LOADSINGLEVARG_R_S r1, "script"
    OPT_LOADSINGLEVARG_R_S r2, "event"
    SYS HAS_KEY r1, r2
    JMPF_R r0, input_end
    MGLOBAL
    MLOAD_S "script"
    MLOAD_R r2
    MGET_R r3
    LOAD_R_N r0, 1
    ADD_R_R r2, r0
    MGLOBAL
    MLOAD_S "event"
    MSET_R r2
    SYS SPLIT_STR r3, " "               ; kind, x, y
    MOVE_R_R r4, r0
    MGLOBAL
    MLOAD_S "left"
    MSET_N 0
    SYS HAS_KEY r4, 1
    JMPF_R r0, no_position
    MGLOBAL
    MLOAD_S "mx"
    MOVE_R_R r0, r4                     ; the parts are strings; NUM_R makes numbers of them
    MLOAD_R r0
    MLOAD_N 1
    MGET_R r5
    NUM_R r5
    MGLOBAL
    MLOAD_S "mx"
    MSET_R r5
    MOVE_R_R r0, r4
    MLOAD_R r0
    MLOAD_N 2
    MGET_R r5
    NUM_R r5
    MGLOBAL
    MLOAD_S "my"
    MSET_R r5
no_position:
    MOVE_R_R r0, r4
    MLOAD_R r0
    MLOAD_N 0
    MGET_R r1
    LOAD_R_S r0, "drag"
    EQ_R_R r0, r1
    JMPF_R r0, not_drag
    MGLOBAL
    MLOAD_S "left"
    MSET_N 1
not_drag:
    LOAD_R_S r0, "corner"
    EQ_R_R r0, r1
    JMPF_R r0, got_key
    MGLOBAL
    MLOAD_S "right"
    MSET_N 1
got_key:
    MGLOBAL
    MLOAD_S "key"
    MSET_R r1
    LOAD_R_N r0, 1
    RET
input_end:
    LOAD_R_N r0, 0
    RET

; ---- handle: the palette, strokes, corners and keys --------------------------------------------
handle:
    OPT_LOADSINGLEVARG_R_S r1, "mx"
    OPT_LOADSINGLEVARG_R_S r2, "my"
    OPT_LOADSINGLEVARG_R_S r3, "left"
    MOVE_R_R r0, r2
    LOAD_R_N r4, BAR
    LT_R_R r0, r4
    JMPF_R r0, on_canvas
    JMPF_R r3, stroke_end
    MOVE_R_R r4, r1                     ; a click in the bar: colour mx / 30
    LOAD_R_N r0, 30
    DIV_R_R r4, r0
    INT_R r4
    MGLOBAL
    MLOAD_S "colour"
    MSET_R r4
    JMP stroke_end
on_canvas:
    LOAD_R_N r0, BAR
    SUB_R_R r2, r0                      ; r2: y on the canvas
    JMPF_R r3, stroke_end
    OPT_LOADSINGLEVARG_R_S r0, "canvas"
    MOVE_R_R r5, r0
    SYS SET_IMAGE r5
    OPT_LOADSINGLEVARG_R_S r8, "colour"
    LOAD_R_L r9, use_colour
    CALL_R r9, 1
    OPT_LOADSINGLEVARG_R_S r0, "down"
    JMPT_R r0, continue_stroke
    OPT_LOADSINGLEVARG_R_S r4, "strokes"
    LOAD_R_N r0, 1
    ADD_R_R r4, r0
    MGLOBAL
    MLOAD_S "strokes"
    MSET_R r4
    SYS SET_PIXEL r1, r2
    JMP stroke_drawn
continue_stroke:
    OPT_LOADSINGLEVARG_R_S r4, "lastX"
    OPT_LOADSINGLEVARG_R_S r5, "lastY"
    SYS DRAW_LINE r4, r5, r1, r2
    LOAD_R_N r0, 1                      ; a second line one pixel lower: a thicker pen
    ADD_R_R r5, r0
    MOVE_R_R r6, r2
    ADD_R_R r6, r0
    SYS DRAW_LINE r4, r5, r1, r6
stroke_drawn:
    SYS SET_IMAGE BACKBUFFER
    MGLOBAL
    MLOAD_S "lastX"
    MSET_R r1
    MGLOBAL
    MLOAD_S "lastY"
    MSET_R r2
    MGLOBAL
    MLOAD_S "down"
    MSET_N 1
    JMP corner
stroke_end:
    MGLOBAL
    MLOAD_S "down"
    MSET_N 0

corner:
    OPT_LOADSINGLEVARG_R_S r0, "right"
    JMPF_R r0, keys
    OPT_LOADSINGLEVARG_R_S r1, "mx"
    OPT_LOADSINGLEVARG_R_S r2, "my"
    MOVE_R_R r0, r2
    LOAD_R_N r3, BAR
    LT_R_R r0, r3
    JMPT_R r0, keys
    OPT_LOADSINGLEVARG_R_S r3, "corners" ; x at key 2n, y at 2n + 1, in both tables
    LOAD_R_N r0, 2
    MUL_R_R r3, r0
    MOVE_R_R r4, r3
    LOAD_R_N r0, 1
    ADD_R_R r4, r0
    MGLOBAL
    MLOAD_S "preview"
    MADD_R r3
    MADD_R r4
    MLOAD_R r3
    MSET_R r1
    MGLOBAL
    MLOAD_S "preview"
    MLOAD_R r4
    MSET_R r2
    LOAD_R_N r0, BAR
    SUB_R_R r2, r0
    MGLOBAL
    MLOAD_S "poly"
    MADD_R r3
    MADD_R r4
    MLOAD_R r3
    MSET_R r1
    MGLOBAL
    MLOAD_S "poly"
    MLOAD_R r4
    MSET_R r2
    OPT_LOADSINGLEVARG_R_S r3, "corners"
    LOAD_R_N r0, 1
    ADD_R_R r3, r0
    MGLOBAL
    MLOAD_S "corners"
    MSET_R r3

keys:
    OPT_LOADSINGLEVARG_R_S r1, "key"
    LOAD_R_S r0, "fill"
    EQ_R_R r0, r1
    JMPF_R r0, not_fill
    OPT_LOADSINGLEVARG_R_S r2, "corners"
    LOAD_R_N r0, 3
    GE_R_R r2, r0
    JMPF_R r2, not_fill                 ; a polygon needs three corners
    OPT_LOADSINGLEVARG_R_S r0, "canvas"
    MOVE_R_R r5, r0
    SYS SET_IMAGE r5
    OPT_LOADSINGLEVARG_R_S r8, "colour"
    LOAD_R_L r9, use_colour
    CALL_R r9, 1
    OPT_LOADSINGLEVARG_R_S r3, "poly"
    SYS DRAW_POLYGON r3, 1              ; 1: filled
    SYS SET_IMAGE BACKBUFFER
    OPT_LOADSINGLEVARG_R_S r3, "polygons"
    LOAD_R_N r0, 1
    ADD_R_R r3, r0
    MGLOBAL
    MLOAD_S "polygons"
    MSET_R r3
    LOAD_R_L r9, new_polygon
    CALL_R r9, 1
not_fill:
    LOAD_R_S r0, "save"
    EQ_R_R r0, r1
    JMPF_R r0, not_save
    OPT_LOADSINGLEVARG_R_S r2, "canvas"
    SYS SAVE_IMAGE r2, "drawing.png"
    SYS PLN "saved drawing.png"
not_save:
    LOAD_R_S r0, "copy"
    EQ_R_R r0, r1
    JMPF_R r0, handled
    LOAD_R_S r2, "paint: "
    OPT_LOADSINGLEVARG_R_S r0, "strokes"
    ADD_R_R r2, r0
    LOAD_R_S r0, " strokes, "
    ADD_R_R r2, r0
    OPT_LOADSINGLEVARG_R_S r0, "polygons"
    ADD_R_R r2, r0
    LOAD_R_S r0, " polygons"
    ADD_R_R r2, r0
    SYS SET_CLIPBOARD r2
    LOAD_R_S r0, "on the clipboard: "
    ADD_R_R r0, r2
    MOVE_R_R r2, r0
    SYS PLN r2
handled:
    RET

; ---- redraw: canvas, palette with the current colour framed, polygon outline, pointer ------------
redraw:
    SYS SET_COLOR 255, 255, 255
    OPT_LOADSINGLEVARG_R_S r0, "canvas"
    MOVE_R_R r1, r0
    SYS DRAW_IMAGE r1, 0, BAR
    SYS SET_COLOR 60, 60, 60
    SYS DRAW_RECT 0, 0, W, BAR, 1
    LOAD_R_N r1, 0                      ; r1: the swatch, r2: its x
swatch:
    MOVE_R_R r2, r1
    LOAD_R_N r0, 30
    MUL_R_R r2, r0
    LOAD_R_N r0, 2
    ADD_R_R r2, r0
    MOVE_R_R r8, r1
    LOAD_R_L r9, use_colour
    CALL_R r9, 1
    SYS DRAW_RECT r2, 3, 26, 14, 1
    OPT_LOADSINGLEVARG_R_S r0, "colour"
    TESTEQ_R_R r0, r1
    JMPF next_swatch
    SYS SET_COLOR 255, 255, 255         ; the current colour gets a white frame
    LOAD_R_N r0, 2
    SUB_R_R r2, r0
    SYS DRAW_RECT r2, 1, 30, 18
next_swatch:
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    LOAD_R_N r0, 8
    GT_R_R r0, r1
    JMPT_R r0, swatch

    OPT_LOADSINGLEVARG_R_S r0, "corners"
    LOAD_R_N r1, 2
    GE_R_R r0, r1
    JMPF_R r0, pointer
    SYS SET_COLOR 0, 0, 0
    OPT_LOADSINGLEVARG_R_S r1, "preview"
    SYS DRAW_POLYGON r1                 ; the outline only
pointer:
    OPT_LOADSINGLEVARG_R_S r1, "mx"
    OPT_LOADSINGLEVARG_R_S r2, "my"
    SYS SET_COLOR 255, 0, 255
    MOVE_R_R r3, r1
    LOAD_R_N r0, 3
    SUB_R_R r3, r0
    MOVE_R_R r4, r1
    ADD_R_R r4, r0
    SYS DRAW_LINE r3, r2, r4, r2
    MOVE_R_R r3, r2
    SUB_R_R r3, r0
    MOVE_R_R r4, r2
    ADD_R_R r4, r0
    SYS DRAW_LINE r1, r3, r1, r4
    SYS REDRAW_WINDOW
    RET

; ---- use_colour: SetColor with palette entry r8 (uses r5 to r7) ---------------------------------
use_colour:
    MOVE_R_R r7, r8
    LOAD_R_N r0, 3
    MUL_R_R r7, r0
    MGLOBAL
    MLOAD_S "palette"
    MLOAD_R r7
    MGET_R r5
    LOAD_R_N r0, 1
    ADD_R_R r7, r0
    MGLOBAL
    MLOAD_S "palette"
    MLOAD_R r7
    MGET_R r6
    ADD_R_R r7, r0
    MGLOBAL
    MLOAD_S "palette"
    MLOAD_R r7
    MGET_R r7
    SYS SET_COLOR r5, r6, r7            ; the components are strings: SetColor reads their numbers
    RET

; ---- new_polygon: no corners yet --------------------------------------------------------------
new_polygon:
    MGLOBAL
    MLOAD_S "poly"
    NEWTBL_R r0
    MSET_R r0
    MGLOBAL
    MLOAD_S "preview"
    NEWTBL_R r0
    MSET_R r0
    MGLOBAL
    MLOAD_S "corners"
    MSET_N 0
    RET
