; Raycaster: a textured pseudo-3D maze from vertical rasters (walls) and horizontal rasters
; (floor and ceiling), both shaded into fog with the distance, and mouse look.
;
; Every column casts a ray through the 8 x 8 map (a table built from the MAP string) and draws
; the wall it meets as one DrawVRaster of a texture column. Every row below the horizon is one
; DrawHRaster across a floor image that holds the whole map, so a single straight line in it
; covers the row; the ceiling is the same, mirrored. The colour's alpha is the fog.
; The textures are drawn by the program itself into images of its own.
;
;     build/renv-asm examples/raycaster.asm -o /tmp/raycaster && /tmp/raycaster
; the mouse (or Left/Right) turns, Up/Down walk, Escape or closing the window ends.
; Headless: /tmp/raycaster --headless walks and turns for a fixed number of frames, saves
; raycaster.png and prints where it ended.
;
; Variables: the camera (posX, posY, angle) and its vectors (dirX, dirY, planeX, planeY), the
; current column and its ray (col, rayX, rayY) and the hit (hitTex) are globals; the inner loop
; of the ray keeps everything in registers: r1, r2 the side distances; r3, r4 the deltas;
; r5, r6 the steps; r7, r8 the map cell; r9 the side that was hit (0 x, 1 y).

.const W 192
.const H 120
.const HALF_H 60
.const FRAMES 40
.const MAP "1111111110000002101100021000000210002202100000021001000211111111"

; ---- set-up: globals, the map table, the window and the textures -------------------------------
    MGLOBAL
    MADD_S "posX"
    MADD_S "posY"
    MADD_S "angle"
    MADD_S "dirX"
    MADD_S "dirY"
    MADD_S "planeX"
    MADD_S "planeY"
    MADD_S "col"
    MADD_S "rayX"
    MADD_S "rayY"
    MADD_S "hitTex"
    MADD_S "headless"
    MADD_S "frame"
    MADD_S "mouseX"
    MADD_S "map"
    MLOAD_S "posX"
    MSET_N 1.5
    MGLOBAL
    MLOAD_S "posY"
    MSET_N 5.5
    MGLOBAL
    MLOAD_S "angle"
    MSET_N -0.45
    MGLOBAL
    MLOAD_S "frame"
    MSET_N 0
    OPT_LOADSINGLEVARG_R_S r1, "args"
    SYS HAS_VALUE r1, "--headless"
    MGLOBAL
    MLOAD_S "headless"
    MSET_R r0

; map[i] = the digit at position i of MAP: 0 open, 1 or 2 a wall with that texture
    MGLOBAL
    MLOAD_S "map"
    NEWTBL_R r2
    MSET_R r2
    LOAD_R_N r1, 0
map_cell:
    SYS MID_STR MAP, r1
    NUM_R r0
    MOVE_R_R r2, r0
    MGLOBAL
    MLOAD_S "map"
    MADD_R r1
    MLOAD_R r1
    MSET_R r2
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    LOAD_R_N r0, 64
    GT_R_R r0, r1
    JMPT_R r0, map_cell

    SYS SET_WINDOW "Raycaster", W, H, 0, 4
    SYS SET_REDRAW 0

; texture 1: bricks, 32 x 32
    SYS CREATE_IMAGE 32, 32
    MOVE_R_R r1, r0
    SYS SET_IMAGE r1
    SYS SET_COLOR 190, 180, 170
    SYS CLS
    SYS SET_COLOR 160, 60, 40
    LOAD_R_N r2, 0                      ; r2: the row of bricks
brick_row:
    MOVE_R_R r3, r2                     ; y = 8 * row
    LOAD_R_N r0, 8
    MUL_R_R r3, r0
    MOVE_R_R r4, r2                     ; every other row starts half a brick in
    LOAD_R_N r0, 2
    MOD_R_R r4, r0
    LOAD_R_N r0, -8
    MUL_R_R r4, r0
brick:
    SYS DRAW_RECT r4, r3, 15, 7, 1
    LOAD_R_N r0, 16
    ADD_R_R r4, r0
    LOAD_R_N r0, 32
    GT_R_R r0, r4
    JMPT_R r0, brick
    LOAD_R_N r0, 1
    ADD_R_R r2, r0
    LOAD_R_N r0, 4
    GT_R_R r0, r2
    JMPT_R r0, brick_row

; texture 2: stone blocks in shades of grey from a seeded generator (the same every run)
    SYS CREATE_IMAGE 32, 32
    MOVE_R_R r2, r0
    SYS SET_IMAGE r2
    SYS SET_COLOR 40, 40, 48
    SYS CLS
    SYS RANDOMIZE 7
    LOAD_R_N r3, 0
stone:
    SYS RND 90, 150
    MOVE_R_R r5, r0
    SYS SET_COLOR r5, r5, r5
    MOVE_R_R r4, r3                     ; x = 11 * (i mod 3), y = 8 * (i div 3)
    LOAD_R_N r0, 3
    MOD_R_R r4, r0
    LOAD_R_N r0, 11
    MUL_R_R r4, r0
    MOVE_R_R r6, r3
    LOAD_R_N r0, 3
    DIV_R_R r6, r0
    INT_R r6
    LOAD_R_N r0, 8
    MUL_R_R r6, r0
    SYS DRAW_RECT r4, r6, 10, 7, 1
    LOAD_R_N r0, 1
    ADD_R_R r3, r0
    LOAD_R_N r0, 12
    GT_R_R r0, r3
    JMPT_R r0, stone

; the floor and the ceiling: images of the whole map, 32 pixels a cell, so that one straight
; line in them is one row of the view
    SYS CREATE_IMAGE 256, 256
    MOVE_R_R r3, r0
    SYS SET_IMAGE r3
    SYS SET_COLOR 70, 90, 60
    SYS CLS
    SYS SET_COLOR 110, 130, 80
    LOAD_R_N r4, 0
checker:
    MOVE_R_R r5, r4                     ; cell (i mod 8, i div 8), filled when the sum is even
    LOAD_R_N r0, 8
    MOD_R_R r5, r0
    MOVE_R_R r6, r4
    DIV_R_R r6, r0
    INT_R r6
    MOVE_R_R r7, r5
    ADD_R_R r7, r6
    LOAD_R_N r0, 2
    MOD_R_R r7, r0
    JMPT_R r7, checker_next
    LOAD_R_N r0, 32
    MUL_R_R r5, r0
    MUL_R_R r6, r0
    SYS DRAW_RECT r5, r6, 32, 32, 1
checker_next:
    LOAD_R_N r0, 1
    ADD_R_R r4, r0
    LOAD_R_N r0, 64
    GT_R_R r0, r4
    JMPT_R r0, checker

    SYS CREATE_IMAGE 256, 256
    MOVE_R_R r4, r0
    SYS SET_IMAGE r4
    SYS SET_COLOR 60, 60, 80
    SYS CLS
    SYS SET_COLOR 200, 200, 150
    LOAD_R_N r5, 12                     ; a lamp in the middle of every cell
lamp:
    SYS DRAW_RECT r5, 0, 8, 256, 1
    SYS DRAW_RECT 0, r5, 256, 8, 1
    LOAD_R_N r0, 32
    ADD_R_R r5, r0
    LOAD_R_N r0, 256
    GT_R_R r0, r5
    JMPT_R r0, lamp
    SYS SET_IMAGE BACKBUFFER

; the texture ids, by the number the map uses
    MGLOBAL
    MADD_S "tex"
    MLOAD_S "tex"
    NEWTBL_R r0
    MSET_R r0
    MADD_N 1
    MADD_N 2
    MLOAD_N 1
    MSET_R r1
    MGLOBAL
    MLOAD_S "tex"
    MLOAD_N 2
    MSET_R r2
    MGLOBAL
    MADD_S "floorTex"
    MLOAD_S "floorTex"
    MSET_R r3
    MGLOBAL
    MADD_S "ceilTex"
    MLOAD_S "ceilTex"
    MSET_R r4
    SYS MOUSE_X
    MGLOBAL
    MLOAD_S "mouseX"
    MSET_R r0

; ---- the frame loop ---------------------------------------------------------------------------
frame:
    LOAD_R_L r9, controls
    CALL_R r9, 1
    JMPF_R r0, finish                   ; controls leave 0 in r0 to end
    LOAD_R_L r9, camera
    CALL_R r9, 1
    LOAD_R_L r9, floor_and_ceiling
    CALL_R r9, 1
    LOAD_R_L r9, walls
    CALL_R r9, 1
    SYS REDRAW_WINDOW
    SYS FRAME_SLEEP_MS 30
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    MGLOBAL
    MLOAD_S "frame"
    MSET_R r1
    JMP frame

finish:
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPF_R r0, done
    SYS SAVE_IMAGE BACKBUFFER, "raycaster.png"
    PUSH_S "raycaster: "
    OPT_LOADSINGLEVARG_R_S r0, "frame"
    ADD
    PUSH_R r0
    LOAD_R_S r0, " frames, at "
    ADD
    MOVE_R_R r1, r0
    OPT_LOADSINGLEVARG_R_S r2, "posX"
    LOAD_R_N r0, 100                    ; two decimals are enough to see where it went
    MUL_R_R r2, r0
    ROUND_R r2
    DIV_R_R r2, r0
    ADD_R_R r1, r2
    LOAD_R_S r0, ", "
    ADD_R_R r1, r0
    OPT_LOADSINGLEVARG_R_S r2, "posY"
    LOAD_R_N r0, 100
    MUL_R_R r2, r0
    ROUND_R r2
    DIV_R_R r2, r0
    ADD_R_R r1, r2
    SYS PLN r1
done:
    END

; ---- controls: turn and walk; r0 = 0 when the run should end -----------------------------------
; Headless: FRAMES frames of walking forward while turning a little. Otherwise: the mouse's
; horizontal movement and Left/Right turn, Up/Down walk.
controls:
    OPT_LOADSINGLEVARG_R_S r3, "angle"
    LOAD_R_N r4, 0                      ; r4: the distance to walk this frame
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPF_R r0, interactive
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r0, FRAMES
    GT_R_R r0, r1
    JMPF_R r0, stop
    LOAD_R_N r0, 0.01
    ADD_R_R r3, r0
    LOAD_R_N r4, 0.03
    JMP walk
interactive:
    SYS KEY_DOWN VK_ESCAPE
    JMPT_R r0, stop
    SYS MOUSE_X                         ; mouse look: 0.01 radians a pixel
    MOVE_R_R r1, r0
    OPT_LOADSINGLEVARG_R_S r2, "mouseX"
    MOVE_R_R r5, r1
    SUB_R_R r5, r2
    LOAD_R_N r0, 0.01
    MUL_R_R r5, r0
    ADD_R_R r3, r5
    MGLOBAL
    MLOAD_S "mouseX"
    MSET_R r1
    SYS KEY_DOWN VK_LEFT
    JMPF_R r0, no_left
    LOAD_R_N r0, 0.05
    SUB_R_R r3, r0
no_left:
    SYS KEY_DOWN VK_RIGHT
    JMPF_R r0, no_right
    LOAD_R_N r0, 0.05
    ADD_R_R r3, r0
no_right:
    SYS KEY_DOWN VK_UP
    JMPF_R r0, no_up
    LOAD_R_N r4, 0.08
no_up:
    SYS KEY_DOWN VK_DOWN
    JMPF_R r0, walk
    LOAD_R_N r4, -0.08
walk:
    MGLOBAL
    MLOAD_S "angle"
    MSET_R r3
; move along the view, each axis on its own so that the camera slides along walls; the cell
; tested lies four steps ahead, which keeps the camera off the wall's face
    MOVE_R_R r5, r3
    COS_R r5
    MUL_R_R r5, r4                      ; r5: the step in x
    OPT_LOADSINGLEVARG_R_S r1, "posX"
    OPT_LOADSINGLEVARG_R_S r2, "posY"
    MOVE_R_R r7, r5
    LOAD_R_N r0, 4
    MUL_R_R r7, r0
    ADD_R_R r7, r1
    MOVE_R_R r6, r2                     ; the cell (x + 4 steps, y)
    INT_R r6
    LOAD_R_N r0, 8
    MUL_R_R r6, r0
    INT_R r7
    ADD_R_R r6, r7
    MGLOBAL
    MLOAD_S "map"
    MLOAD_R r6
    MGET_R r0
    JMPT_R r0, blocked_x
    ADD_R_R r1, r5
    MGLOBAL
    MLOAD_S "posX"
    MSET_R r1
blocked_x:
    MOVE_R_R r5, r3
    SIN_R r5
    MUL_R_R r5, r4                      ; r5: the step in y
    MOVE_R_R r6, r5
    LOAD_R_N r0, 4
    MUL_R_R r6, r0
    ADD_R_R r6, r2
    INT_R r6                            ; the cell (x, y + 4 steps)
    LOAD_R_N r0, 8
    MUL_R_R r6, r0
    MOVE_R_R r0, r1
    INT_R r0
    ADD_R_R r6, r0
    MGLOBAL
    MLOAD_S "map"
    MLOAD_R r6
    MGET_R r0
    JMPT_R r0, blocked_y
    ADD_R_R r2, r5
    MGLOBAL
    MLOAD_S "posY"
    MSET_R r2
blocked_y:
    LOAD_R_N r0, 1
    RET
stop:
    LOAD_R_N r0, 0
    RET

; ---- camera: the view direction and the camera plane (a field of view of about 66 degrees) ------
camera:
    OPT_LOADSINGLEVARG_R_S r1, "angle"
    MOVE_R_R r2, r1
    COS_R r1
    SIN_R r2
    MGLOBAL
    MLOAD_S "dirX"
    MSET_R r1
    MGLOBAL
    MLOAD_S "dirY"
    MSET_R r2
    LOAD_R_N r0, -0.66
    MUL_R_R r2, r0
    MGLOBAL
    MLOAD_S "planeX"
    MSET_R r2
    LOAD_R_N r0, 0.66
    MUL_R_R r1, r0
    MGLOBAL
    MLOAD_S "planeY"
    MSET_R r1
    RET

; ---- floor and ceiling: one horizontal raster per row, fogged by its distance -------------------
; The row HALF_H + p shows the floor at distance HALF_H / p; its ends are where the leftmost and
; the rightmost ray meet the floor, in map cells, divided by 8 for texture coordinates.
floor_and_ceiling:
    LOAD_R_N r1, 1                      ; r1: p, rows below the horizon
row:
    LOAD_R_N r2, HALF_H
    DIV_R_R r2, r1                      ; r2: the distance
    OPT_LOADSINGLEVARG_R_S r3, "dirX"
    OPT_LOADSINGLEVARG_R_S r0, "planeX"
    SUB_R_R r3, r0
    MUL_R_R r3, r2
    OPT_LOADSINGLEVARG_R_S r0, "posX"
    ADD_R_R r3, r0                      ; r3: x at the left end
    OPT_LOADSINGLEVARG_R_S r4, "dirY"
    OPT_LOADSINGLEVARG_R_S r0, "planeY"
    SUB_R_R r4, r0
    MUL_R_R r4, r2
    OPT_LOADSINGLEVARG_R_S r0, "posY"
    ADD_R_R r4, r0                      ; r4: y at the left end
    OPT_LOADSINGLEVARG_R_S r5, "dirX"
    OPT_LOADSINGLEVARG_R_S r0, "planeX"
    ADD_R_R r5, r0
    MUL_R_R r5, r2
    OPT_LOADSINGLEVARG_R_S r0, "posX"
    ADD_R_R r5, r0                      ; r5: x at the right end
    OPT_LOADSINGLEVARG_R_S r6, "dirY"
    OPT_LOADSINGLEVARG_R_S r0, "planeY"
    ADD_R_R r6, r0
    MUL_R_R r6, r2
    OPT_LOADSINGLEVARG_R_S r0, "posY"
    ADD_R_R r6, r0                      ; r6: y at the right end
    LOAD_R_N r0, 8
    DIV_R_R r3, r0
    DIV_R_R r4, r0
    DIV_R_R r5, r0
    DIV_R_R r6, r0
    LOAD_R_N r0, 40                     ; fog: alpha 40 a cell of distance, at most 230
    MUL_R_R r2, r0
    LOAD_R_N r0, 230
    MIN_R_R r2, r0
    SYS SET_COLOR 16, 16, 32, r2
    MOVE_R_R r7, r1
    LOAD_R_N r0, HALF_H
    ADD_R_R r7, r0                      ; r7: the floor row
    OPT_LOADSINGLEVARG_R_S r8, "floorTex"
; from column 0 to W: column W (clipped) is where the rightmost ray would be
    SYS DRAW_HRASTER r8, r7, 0, W, r3, r4, r5, r6
    LOAD_R_N r7, HALF_H
    SUB_R_R r7, r1                      ; the ceiling row, mirrored
    OPT_LOADSINGLEVARG_R_S r8, "ceilTex"
    SYS DRAW_HRASTER r8, r7, 0, W, r3, r4, r5, r6
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    LOAD_R_N r0, HALF_H
    GE_R_R r0, r1
    JMPT_R r0, row
    RET

; ---- walls: one ray and one vertical raster per column -----------------------------------------
walls:
    MGLOBAL
    MLOAD_S "col"
    MSET_N 0
column:
; the ray: dir + plane * (2 * col / W - 1)
    OPT_LOADSINGLEVARG_R_S r1, "col"
    LOAD_R_N r0, 2
    MUL_R_R r1, r0
    LOAD_R_N r0, W
    DIV_R_R r1, r0
    LOAD_R_N r0, 1
    SUB_R_R r1, r0
    OPT_LOADSINGLEVARG_R_S r2, "planeX"
    MUL_R_R r2, r1
    OPT_LOADSINGLEVARG_R_S r0, "dirX"
    ADD_R_R r2, r0
    OPT_LOADSINGLEVARG_R_S r3, "planeY"
    MUL_R_R r3, r1
    OPT_LOADSINGLEVARG_R_S r0, "dirY"
    ADD_R_R r3, r0
    MGLOBAL
    MLOAD_S "rayX"
    MSET_R r2
    MGLOBAL
    MLOAD_S "rayY"
    MSET_R r3
; deltas: how far the ray goes between two vertical (r3) and two horizontal (r4) grid lines
    MOVE_R_R r5, r2
    MOVE_R_R r6, r3
    ABS_R r5
    ABS_R r6
    LOAD_R_N r0, 0.000001               ; a ray along an axis never crosses the other lines
    MAX_R_R r5, r0
    MAX_R_R r6, r0
    LOAD_R_N r3, 1
    DIV_R_R r3, r5
    LOAD_R_N r4, 1
    DIV_R_R r4, r6
; the cell, the step and the distance to the first grid line, for x
    OPT_LOADSINGLEVARG_R_S r0, "posX"
    MOVE_R_R r7, r0
    FLOOR_R r7
    LOAD_R_N r5, 1
    LOAD_R_N r1, 0
    LT_R_R r2, r1
    JMPF_R r2, x_positive
    LOAD_R_N r5, -1
    MOVE_R_R r1, r0                     ; (posX - cell) * delta
    SUB_R_R r1, r7
    JMP x_done
x_positive:
    MOVE_R_R r1, r7                     ; (cell + 1 - posX) * delta
    LOAD_R_N r2, 1
    ADD_R_R r1, r2
    SUB_R_R r1, r0
x_done:
    MUL_R_R r1, r3
; the same for y
    OPT_LOADSINGLEVARG_R_S r0, "posY"
    MOVE_R_R r8, r0
    FLOOR_R r8
    LOAD_R_N r6, 1
    OPT_LOADSINGLEVARG_R_S r2, "rayY"
    LOAD_R_N r9, 0
    LT_R_R r2, r9
    JMPF_R r2, y_positive
    LOAD_R_N r6, -1
    MOVE_R_R r2, r0
    SUB_R_R r2, r8
    JMP y_done
y_positive:
    MOVE_R_R r2, r8
    LOAD_R_N r9, 1
    ADD_R_R r2, r9
    SUB_R_R r2, r0
y_done:
    MUL_R_R r2, r4

; step from grid line to grid line until a cell holds a wall
march:
    MOVE_R_R r0, r1
    LT_R_R r0, r2
    JMPF_R r0, march_y
    ADD_R_R r1, r3
    ADD_R_R r7, r5
    LOAD_R_N r9, 0
    JMP look
march_y:
    ADD_R_R r2, r4
    ADD_R_R r8, r6
    LOAD_R_N r9, 1
look:
    LOAD_R_N r0, 8                      ; map[8 * y + x], through the value stack for scratch
    PUSH_R r0
    MOVE_R_R r0, r8
    MUL
    PUSH_R r0
    MOVE_R_R r0, r7
    ADD
    MGLOBAL
    MLOAD_S "map"
    MLOAD_R r0
    MGET_R r0
    JMPF_R r0, march
    MGLOBAL
    MLOAD_S "hitTex"
    MSET_R r0

; the distance to the wall, measured along the view so that walls do not bulge
    JMPT_R r9, hit_y
    SUB_R_R r1, r3
    OPT_LOADSINGLEVARG_R_S r3, "rayY"   ; where on the wall: y of the hit
    OPT_LOADSINGLEVARG_R_S r4, "posY"
    JMP hit_done
hit_y:
    MOVE_R_R r1, r2
    SUB_R_R r1, r4
    OPT_LOADSINGLEVARG_R_S r3, "rayX"
    OPT_LOADSINGLEVARG_R_S r4, "posX"
hit_done:
    MUL_R_R r3, r1
    ADD_R_R r3, r4
    MOVE_R_R r0, r3
    FLOOR_R r0
    SUB_R_R r3, r0                      ; r3: u, the texture column from 0 to 1
; the wall's rows: H / distance tall, centred on the horizon
    LOAD_R_N r4, H
    DIV_R_R r4, r1
    LOAD_R_N r0, 2
    DIV_R_R r4, r0
    LOAD_R_N r5, HALF_H
    SUB_R_R r5, r4
    LOAD_R_N r6, HALF_H
    ADD_R_R r6, r4
; fog: alpha 40 a cell of distance, and 50 more on the darker y sides, at most 230
    LOAD_R_N r0, 40
    MUL_R_R r1, r0
    LOAD_R_N r0, 50
    MUL_R_R r9, r0
    ADD_R_R r1, r9
    LOAD_R_N r0, 230
    MIN_R_R r1, r0
    SYS SET_COLOR 16, 16, 32, r1
    MGLOBAL
    MLOAD_S "tex"
    OPT_LOADSINGLEVARG_R_S r0, "hitTex"
    MLOAD_R r0
    MGET_R r7
    OPT_LOADSINGLEVARG_R_S r8, "col"
    SYS DRAW_VRASTER r7, r8, r5, r6, r3, 0, r3, 1
    LOAD_R_N r0, 1
    ADD_R_R r8, r0
    MGLOBAL
    MLOAD_S "col"
    MSET_R r8
    LOAD_R_N r0, W
    GT_R_R r0, r8
    JMPT_R r0, column
    RET
