; Drawing commands 54-65 and 82 on a headless window: colours, pixels, lines, rectangles,
; polygons from tables of odd shapes, clipping and images, checked pixel by pixel with GetPixel.
    LOAD_R_L r7, px
; no target before the window: drawing does nothing and GetPixel gives Unset
    PUSH_N 1
    PUSH_N 1
    SYS_N_N SET_PIXEL, 2
    LOAD_R_N r1, 1
    LOAD_R_N r2, 1
    CALL_R r7, 1
; SetWindow('t', 10, 10) opens the smallest window: a 64 x 48 back buffer, opaque black
    PUSH_S "t"
    PUSH_N 10
    PUSH_N 10
    SYS_N_N SET_WINDOW, 3
    PUSH_N 65537
    SYS_N_N IMAGE_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 65537
    SYS_N_N IMAGE_HEIGHT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N IMAGE_WIDTH, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    LOAD_R_N r1, 0
    LOAD_R_N r2, 0
    CALL_R r7, 1
; components are clamped to 0-255; alpha defaults to 255
    PUSH_N 300
    PUSH_N -5
    PUSH_N 128.9
    SYS_N_N SET_COLOR, 3
    PUSH_N 1
    PUSH_N 1
    SYS_N_N SET_PIXEL, 2
    LOAD_R_N r1, 1
    LOAD_R_N r2, 1
    CALL_R r7, 1
; SetPixel and DrawPixel store a translucent colour as it is: alpha 128 reads back as 127
    PUSH_N 255
    PUSH_N 0
    PUSH_N 0
    PUSH_N 128
    SYS_N_N SET_COLOR, 4
    PUSH_N 2
    PUSH_N 2
    SYS_N_N SET_PIXEL, 2
    LOAD_R_N r1, 2
    LOAD_R_N r2, 2
    CALL_R r7, 1
    PUSH_N 0
    PUSH_N 255
    PUSH_N 0
    PUSH_N 128
    SYS_N_N SET_COLOR, 4
    PUSH_N 3.9
    PUSH_N 3.9
    SYS_N_N DRAW_PIXEL, 2
    LOAD_R_N r1, 3
    LOAD_R_N r2, 3
    CALL_R r7, 1
; outside the buffer: nothing drawn, GetPixel Unset
    PUSH_N -1
    PUSH_N 0
    SYS_N_N SET_PIXEL, 2
    LOAD_R_N r1, -1
    LOAD_R_N r2, 0
    CALL_R r7, 1
    LOAD_R_N r1, 64
    LOAD_R_N r2, 0
    CALL_R r7, 1
; Cls fills everything in the current colour; a translucent colour blends
    PUSH_N 0
    PUSH_N 0
    PUSH_N 200
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0
    LOAD_R_N r1, 63
    LOAD_R_N r2, 47
    CALL_R r7, 1
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    PUSH_N 128
    SYS_N_N SET_COLOR, 4
    SYS_N_N CLS, 0
    LOAD_R_N r1, 0
    LOAD_R_N r2, 0
    CALL_R r7, 1
    PUSH_N 0
    PUSH_N 0
    PUSH_N 0
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0
; a horizontal line covers both ends
    PUSH_N 10
    PUSH_N 20
    PUSH_N 30
    SYS_N_N SET_COLOR, 3
    PUSH_N 2
    PUSH_N 5
    PUSH_N 6
    PUSH_N 5
    SYS_N_N DRAW_LINE, 4
    LOAD_R_N r1, 1
    LOAD_R_N r2, 5
    CALL_R r7, 1
    LOAD_R_N r1, 2
    LOAD_R_N r2, 5
    CALL_R r7, 1
    LOAD_R_N r1, 6
    LOAD_R_N r2, 5
    CALL_R r7, 1
    LOAD_R_N r1, 7
    LOAD_R_N r2, 5
    CALL_R r7, 1
; DrawRect: outline with fill 0 or without a fifth argument, filled with fill 1
    PUSH_N 255
    PUSH_N 255
    PUSH_N 0
    SYS_N_N SET_COLOR, 3
    PUSH_N 10
    PUSH_N 10
    PUSH_N 5
    PUSH_N 5
    PUSH_N 0
    SYS_N_N DRAW_RECT, 5
    LOAD_R_N r1, 10
    LOAD_R_N r2, 10
    CALL_R r7, 1
    LOAD_R_N r1, 14
    LOAD_R_N r2, 14
    CALL_R r7, 1
    LOAD_R_N r1, 12
    LOAD_R_N r2, 12
    CALL_R r7, 1
    LOAD_R_N r1, 15
    LOAD_R_N r2, 15
    CALL_R r7, 1
    PUSH_N 20
    PUSH_N 10
    PUSH_N 5
    PUSH_N 5
    PUSH_N 1
    SYS_N_N DRAW_RECT, 5
    LOAD_R_N r1, 22
    LOAD_R_N r2, 12
    CALL_R r7, 1
    LOAD_R_N r1, 24
    LOAD_R_N r2, 14
    CALL_R r7, 1
    LOAD_R_N r1, 25
    LOAD_R_N r2, 12
    CALL_R r7, 1
    PUSH_N 30
    PUSH_N 10
    PUSH_N 5
    PUSH_N 5
    SYS_N_N DRAW_RECT, 4
    LOAD_R_N r1, 30
    LOAD_R_N r2, 12
    CALL_R r7, 1
    LOAD_R_N r1, 32
    LOAD_R_N r2, 12
    CALL_R r7, 1
; DrawEllipse draws nothing
    PUSH_N 40
    PUSH_N 30
    PUSH_N 5
    PUSH_N 5
    SYS_N_N DRAW_ELLIPSE, 4
    LOAD_R_N r1, 40
    LOAD_R_N r2, 30
    CALL_R r7, 1
    LOAD_R_N r1, 45
    LOAD_R_N r2, 30
    CALL_R r7, 1
    LOAD_R_N r1, 42
    LOAD_R_N r2, 30
    CALL_R r7, 1
; DrawPolygon: {0: 0, 1: 30, 2: 10, 3: 30, 4: 5} is two points (the unpaired value is ignored)
    PUSH_N 0
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    NEWTBL_R r8
    MLOAD_R r8
    MADD_N 0
    MLOAD_N 0
    MSET_N 0
    MLOAD_R r8
    MADD_N 1
    MLOAD_N 1
    MSET_N 30
    MLOAD_R r8
    MADD_N 2
    MLOAD_N 2
    MSET_N 10
    MLOAD_R r8
    MADD_N 3
    MLOAD_N 3
    MSET_N 30
    MLOAD_R r8
    MADD_N 4
    MLOAD_N 4
    MSET_N 5
    PUSH_R r8
    SYS_N_N DRAW_POLYGON, 1
    LOAD_R_N r1, 5
    LOAD_R_N r2, 30
    CALL_R r7, 1
    LOAD_R_N r1, 10
    LOAD_R_N r2, 30
    CALL_R r7, 1
    LOAD_R_N r1, 5
    LOAD_R_N r2, 31
    CALL_R r7, 1
; a string '40' as a coordinate is used as 40 and stays a string in the table
    NEWTBL_R r8
    MLOAD_R r8
    MADD_N 0
    MLOAD_N 0
    MSET_S "40"
    MLOAD_R r8
    MADD_N 1
    MLOAD_N 1
    MSET_N 40
    MLOAD_R r8
    MADD_N 2
    MLOAD_N 2
    MSET_N 44
    MLOAD_R r8
    MADD_N 3
    MLOAD_N 3
    MSET_N 40
    PUSH_R r8
    SYS_N_N DRAW_POLYGON, 1
    LOAD_R_N r1, 42
    LOAD_R_N r2, 40
    CALL_R r7, 1
    LOAD_R_N r1, 40
    LOAD_R_N r2, 40
    CALL_R r7, 1
    MLOAD_R r8
    MLOAD_N 0
    MGET_R r3
    TYPEOF_R_R r3, r3
    PUSH_R r3
    SYS_N_N PLN, 1
; a count of 1 uses only the first point; filled triangles cover their top row
    PUSH_N 255
    PUSH_N 0
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    NEWTBL_R r8
    MLOAD_R r8
    MADD_N 0
    MLOAD_N 0
    MSET_N 50
    MLOAD_R r8
    MADD_N 1
    MLOAD_N 1
    MSET_N 2
    MLOAD_R r8
    MADD_N 2
    MLOAD_N 2
    MSET_N 60
    MLOAD_R r8
    MADD_N 3
    MLOAD_N 3
    MSET_N 2
    MLOAD_R r8
    MADD_N 4
    MLOAD_N 4
    MSET_N 60
    MLOAD_R r8
    MADD_N 5
    MLOAD_N 5
    MSET_N 12
    PUSH_R r8
    PUSH_N 0
    PUSH_N 1
    SYS_N_N DRAW_POLYGON, 3
    LOAD_R_N r1, 50
    LOAD_R_N r2, 2
    CALL_R r7, 1
    LOAD_R_N r1, 55
    LOAD_R_N r2, 2
    CALL_R r7, 1
    PUSH_R r8
    PUSH_N 1
    SYS_N_N DRAW_POLYGON, 2
    LOAD_R_N r1, 55
    LOAD_R_N r2, 2
    CALL_R r7, 1
    LOAD_R_N r1, 59
    LOAD_R_N r2, 10
    CALL_R r7, 1
    LOAD_R_N r1, 52
    LOAD_R_N r2, 10
    CALL_R r7, 1
; a count larger than the table uses the table's points (here one: a dot); a negative count,
; a table with a gap at key 1, an empty table and a number in place of the table draw nothing
    PUSH_N 1
    PUSH_N 2
    PUSH_N 3
    SYS_N_N SET_COLOR, 3
    NEWTBL_R r8
    MLOAD_R r8
    MADD_N 0
    MLOAD_N 0
    MSET_N 0
    MLOAD_R r8
    MADD_N 1
    MLOAD_N 1
    MSET_N 44
    PUSH_R r8
    PUSH_N 0
    PUSH_N 99
    SYS_N_N DRAW_POLYGON, 3
    LOAD_R_N r1, 0
    LOAD_R_N r2, 44
    CALL_R r7, 1
    NEWTBL_R r8
    MLOAD_R r8
    MADD_N 0
    MLOAD_N 0
    MSET_N 0
    MLOAD_R r8
    MADD_N 1
    MLOAD_N 1
    MSET_N 45
    MLOAD_R r8
    MADD_N 2
    MLOAD_N 2
    MSET_N 5
    MLOAD_R r8
    MADD_N 3
    MLOAD_N 3
    MSET_N 45
    PUSH_R r8
    PUSH_N 0
    PUSH_N -3
    SYS_N_N DRAW_POLYGON, 3
    LOAD_R_N r1, 2
    LOAD_R_N r2, 45
    CALL_R r7, 1
    NEWTBL_R r8
    MLOAD_R r8
    MADD_N 0
    MLOAD_N 0
    MSET_N 0
    MLOAD_R r8
    MADD_N 2
    MLOAD_N 2
    MSET_N 46
    MLOAD_R r8
    MADD_N 3
    MLOAD_N 3
    MSET_N 46
    MLOAD_R r8
    MADD_N 4
    MLOAD_N 4
    MSET_N 9
    PUSH_R r8
    SYS_N_N DRAW_POLYGON, 1
    LOAD_R_N r1, 0
    LOAD_R_N r2, 46
    CALL_R r7, 1
    NEWTBL_R r8
    PUSH_R r8
    PUSH_N 1
    SYS_N_N DRAW_POLYGON, 2
    PUSH_N 12
    PUSH_N 1
    PUSH_N 2
    SYS_N_N DRAW_POLYGON, 3
    SYS_N_N DRAW_POLYGON, 0
    LOAD_R_N r1, 0
    LOAD_R_N r2, 47
    CALL_R r7, 1
; a polygon of 100 points is drawn whole: a staircase along row 47, x 0 to 99
    NEWTBL_R r8
    LOAD_R_N r3, 0
    LOAD_R_N r6, 1
    stairs: MLOAD_R r8
    MADD_R r3
    MLOAD_R r3
    MOVE_R_R r9, r3
    LOAD_R_N r2, 2
    DIV_R_R r9, r2
    INT_R r9
    MSET_R r9
    ADD_R_R r3, r6
    MLOAD_R r8
    MADD_R r3
    MLOAD_R r3
    MSET_N 47
    ADD_R_R r3, r6
    LOAD_R_N r2, 200
    MOVE_R_R r9, r3
    LT_R_R r9, r2
    JMPT_R r9, stairs
    PUSH_N 9
    PUSH_N 9
    PUSH_N 9
    SYS_N_N SET_COLOR, 3
    PUSH_R r8
    SYS_N_N DRAW_POLYGON, 1
    LOAD_R_N r1, 63
    LOAD_R_N r2, 47
    CALL_R r7, 1
    LOAD_R_N r1, 0
    LOAD_R_N r2, 47
    CALL_R r7, 1
; clipping: GetPixel outside the clip rectangle is Unset, drawing there does nothing
    PUSH_N 10
    PUSH_N 20
    PUSH_N 5
    PUSH_N 5
    SYS_N_N SET_IMAGE_CLIP_RECT, 4
    PUSH_N 200
    PUSH_N 100
    PUSH_N 50
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0
    LOAD_R_N r1, 12
    LOAD_R_N r2, 22
    CALL_R r7, 1
    LOAD_R_N r1, 9
    LOAD_R_N r2, 22
    CALL_R r7, 1
    LOAD_R_N r1, 15
    LOAD_R_N r2, 22
    CALL_R r7, 1
    SYS_N_N CLEAR_IMAGE_CLIP_RECT, 0
    LOAD_R_N r1, 9
    LOAD_R_N r2, 22
    CALL_R r7, 1
; images: a 4 x 2 image with a 2 x 1 grid, drawn whole, as cell 1, and as a rectangle
    PUSH_N 4
    PUSH_N 2
    SYS_N_N CREATE_IMAGE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N SET_IMAGE, 1
    PUSH_N 255
    PUSH_N 0
    PUSH_N 0
    SYS_N_N SET_COLOR, 3
    PUSH_N 0
    PUSH_N 0
    PUSH_N 2
    PUSH_N 2
    PUSH_N 1
    SYS_N_N DRAW_RECT, 5
    PUSH_N 0
    PUSH_N 0
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 2
    PUSH_N 0
    PUSH_N 2
    PUSH_N 2
    PUSH_N 1
    SYS_N_N DRAW_RECT, 5
    PUSH_N 1
    PUSH_N 2
    PUSH_N 1
    SYS_N_N SET_IMAGE_GRID, 3
    SYS_N_N IMAGE_WIDTH, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N IMAGE_CELLS, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 65537
    SYS_N_N SET_IMAGE, 1
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 1
    PUSH_N 40
    PUSH_N 0
    SYS_N_N DRAW_IMAGE, 3
    LOAD_R_N r1, 40
    LOAD_R_N r2, 0
    CALL_R r7, 1
    LOAD_R_N r1, 43
    LOAD_R_N r2, 1
    CALL_R r7, 1
    LOAD_R_N r1, 44
    LOAD_R_N r2, 0
    CALL_R r7, 1
    PUSH_N 1
    PUSH_N 40
    PUSH_N 4
    PUSH_N 1
    SYS_N_N DRAW_IMAGE, 4
    LOAD_R_N r1, 40
    LOAD_R_N r2, 4
    CALL_R r7, 1
    LOAD_R_N r1, 41
    LOAD_R_N r2, 5
    CALL_R r7, 1
    LOAD_R_N r1, 42
    LOAD_R_N r2, 4
    CALL_R r7, 1
    PUSH_N 1
    PUSH_N 40
    PUSH_N 8
    PUSH_N 1
    PUSH_N 1
    PUSH_N 2
    PUSH_N 1
    SYS_N_N DRAW_IMAGE, 7
    LOAD_R_N r1, 40
    LOAD_R_N r2, 8
    CALL_R r7, 1
    LOAD_R_N r1, 41
    LOAD_R_N r2, 8
    CALL_R r7, 1
    LOAD_R_N r1, 40
    LOAD_R_N r2, 9
    CALL_R r7, 1
; the colour tints a drawn image
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    PUSH_N 128
    SYS_N_N SET_COLOR, 4
    PUSH_N 1
    PUSH_N 50
    PUSH_N 20
    PUSH_N 0
    SYS_N_N DRAW_IMAGE, 4
    LOAD_R_N r1, 50
    LOAD_R_N r2, 20
    CALL_R r7, 1
; unknown ids draw nothing
    PUSH_N 77
    PUSH_N 0
    PUSH_N 0
    SYS_N_N DRAW_IMAGE, 3
    PUSH_N 77
    PUSH_N 0
    PUSH_N 0
    PUSH_N 10
    PUSH_N 0
    PUSH_N 0
    PUSH_N 1
    PUSH_N 1
    SYS_N_N DRAW_VRASTER, 8
    LOAD_R_N r1, 0
    LOAD_R_N r2, 0
    CALL_R r7, 1
; textured rasters sampled from image 1: colour alpha 0 copies the texels, alpha 255 is the
; colour alone; huge and NaN texture coordinates are clamped and harmless
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 1
    PUSH_N 29
    PUSH_N 30
    PUSH_N 33
    PUSH_N 0
    PUSH_N 0
    PUSH_N 0
    PUSH_N 1
    SYS_N_N DRAW_VRASTER, 8
    LOAD_R_N r1, 29
    LOAD_R_N r2, 30
    CALL_R r7, 1
    PUSH_N 0
    PUSH_N 0
    PUSH_N 0
    PUSH_N 0
    SYS_N_N SET_COLOR, 4
    PUSH_N 1
    PUSH_N 30
    PUSH_N 30
    PUSH_N 33
    PUSH_N 0
    PUSH_N 0
    PUSH_N 0
    PUSH_N 1
    SYS_N_N DRAW_VRASTER, 8
    LOAD_R_N r1, 30
    LOAD_R_N r2, 30
    CALL_R r7, 1
    PUSH_N 1
    PUSH_N 35
    PUSH_N 30
    PUSH_N 34
    PUSH_N 0
    PUSH_N 0
    PUSH_N 1
    PUSH_N 0
    SYS_N_N DRAW_HRASTER, 8
    LOAD_R_N r1, 30
    LOAD_R_N r2, 35
    CALL_R r7, 1
    LOAD_R_N r1, 33
    LOAD_R_N r2, 35
    CALL_R r7, 1
    PUSH_N 1
    PUSH_N 36
    PUSH_N 0
    PUSH_N 63
    PUSH_N -1e+300
    PUSH_N 1e+300
    PUSH_N 1e+39
    PUSH_N -1e+39
    SYS_N_N DRAW_HRASTER, 8
    PUSH_N 1
    PUSH_N 0
    PUSH_N 0
    PUSH_N 47
    PUSH_S "nan"
    PUSH_N 0
    PUSH_N 1
    PUSH_N 1
    SYS_N_N DRAW_VRASTER, 8
    PUSH_S "done"
    SYS_N_N PLN, 1
    END

; Prints the pixel (r1, r2) of the drawing target as "x,y: r g b a", or "x,y: Unset" outside
; it. Only Pln is used: with a window open, Write would draw into the window.
px:
    LOAD_R_S r4, ""
    ADD_R_R r4, r1
    LOAD_R_S r3, ","
    ADD_R_R r4, r3
    ADD_R_R r4, r2
    LOAD_R_S r3, ":"
    ADD_R_R r4, r3
    PUSH_R r1
    PUSH_R r2
    SYS_N_N GET_PIXEL, 2
    MOVE_R_R r5, r0
    JMPF_R r5, px_unset
    MLOAD_R r5
    LOAD_R_N r9, 1
    TEST_R r9
    IPUSH
    ILOAD
px_next:
    IHASNEXT
    JMPF px_done
    IVALUE_R r3
    LOAD_R_S r6, " "
    ADD_R_R r4, r6
    ADD_R_R r4, r3
    INEXT
    JMP px_next
px_done:
    IFREE
    IPOP
    PUSH_R r4
    SYS_N_N PLN, 1
    RET
px_unset:
    LOAD_R_S r3, " Unset"
    ADD_R_R r4, r3
    PUSH_R r4
    SYS_N_N PLN, 1
    RET
