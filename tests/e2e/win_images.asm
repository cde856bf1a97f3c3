; Image commands 68-81 without a window: ids, legacy ids, saving and loading PNG files with
; their names, grids, colour keys and the size queries. Drawing into an image needs no window.
; The run ends with the error of FreeImage on an id above 65536.
    .file "images"
    .line 1
    LOAD_R_L r7, px
; CreateImage takes the lowest free id from 1; a freed id is taken again
    PUSH_N 8
    PUSH_N 4
    SYS_N_N CREATE_IMAGE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    PUSH_N 2
    SYS_N_N CREATE_IMAGE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FREE_IMAGE, 1
    PUSH_N 1
    SYS_N_N IMAGE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 8
    PUSH_N 4
    SYS_N_N CREATE_IMAGE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; the legacy form takes the program's id, 0 included
    PUSH_N 0
    PUSH_N 3
    PUSH_N 3
    SYS_N_N CREATE_IMAGE_LEGACY, 3
    PUSH_N 0
    SYS_N_N IMAGE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N IMAGE_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; unknown ids: queries give 0
    PUSH_N 99
    SYS_N_N IMAGE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 99
    SYS_N_N IMAGE_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 99
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; no drawing target yet: the size queries without an argument ask for id 0
    SYS_N_N IMAGE_HEIGHT, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; image 1, drawn as a target: left half red, right half blue
    PUSH_N 1
    SYS_N_N SET_IMAGE, 1
    PUSH_N 255
    PUSH_N 0
    PUSH_N 0
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0
    PUSH_N 0
    PUSH_N 0
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 4
    PUSH_N 0
    PUSH_N 4
    PUSH_N 4
    PUSH_N 1
    SYS_N_N DRAW_RECT, 5
    LOAD_R_N r1, 0
    LOAD_R_N r2, 0
    CALL_R r7, 1
    LOAD_R_N r1, 7
    LOAD_R_N r2, 3
    CALL_R r7, 1
; the drawing target cannot be freed or replaced
    PUSH_N 1
    SYS_N_N FREE_IMAGE, 1
    PUSH_N 1
    SYS_N_N IMAGE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    PUSH_N 1
    PUSH_N 1
    SYS_N_N CREATE_IMAGE_LEGACY, 3
    PUSH_N 1
    SYS_N_N IMAGE_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; SaveImage always writes PNG: 'shot.bmp' and 'shot' both write shot.png; '' writes nothing;
; a dot in a directory name counts when the file name has none
    PUSH_N 1
    PUSH_S "shot.bmp"
    SYS_N_N SAVE_IMAGE, 2
    PUSH_S "shot.png"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "shot.bmp"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    PUSH_S "plain"
    SYS_N_N SAVE_IMAGE, 2
    PUSH_S "plain.png"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    PUSH_S ""
    SYS_N_N SAVE_IMAGE, 2
    PUSH_S ".png"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    PUSH_S "dir.d/pic"
    SYS_N_N SAVE_IMAGE, 2
    PUSH_S "dir.png"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; an unknown id saves nothing
    PUSH_N 98
    PUSH_S "none.png"
    SYS_N_N SAVE_IMAGE, 2
    PUSH_S "none.png"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; LoadImage: with three arguments a grid (values below 1 are 1), with two or four none
    PUSH_S "shot.png"
    PUSH_N 4
    PUSH_N 2
    SYS_N_N LOAD_IMAGE, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 3
    SYS_N_N IMAGE_COLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 3
    SYS_N_N IMAGE_ROWS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 3
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 3
    SYS_N_N IMAGE_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 3
    SYS_N_N IMAGE_HEIGHT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "shot.png"
    PUSH_N 0
    PUSH_N -2
    SYS_N_N LOAD_IMAGE, 3
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 4
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "shot.png"
    PUSH_N 4
    SYS_N_N LOAD_IMAGE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 5
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "shot.png"
    PUSH_N 4
    PUSH_N 2
    PUSH_N 1
    SYS_N_N LOAD_IMAGE, 4
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 6
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; the loaded pixels are the saved ones
    PUSH_N 6
    SYS_N_N SET_IMAGE, 1
    LOAD_R_N r1, 0
    LOAD_R_N r2, 0
    CALL_R r7, 1
    LOAD_R_N r1, 7
    LOAD_R_N r2, 3
    CALL_R r7, 1
    SYS_N_N IMAGE_WIDTH, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; a missing file gives Unset and takes no id
    PUSH_S "missing.png"
    SYS_N_N LOAD_IMAGE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 7
    SYS_N_N IMAGE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; LoadImageLegacy: the grid only with exactly four arguments; a failed load is silent
    PUSH_N 20
    PUSH_S "shot.png"
    PUSH_N 2
    PUSH_N 2
    SYS_N_N LOAD_IMAGE_LEGACY, 4
    PUSH_N 20
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 21
    PUSH_S "shot.png"
    PUSH_N 2
    SYS_N_N LOAD_IMAGE_LEGACY, 3
    PUSH_N 21
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 22
    PUSH_S "missing.png"
    SYS_N_N LOAD_IMAGE_LEGACY, 2
    PUSH_N 22
    SYS_N_N IMAGE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; SetImageGrid: values below 1 become 1; a grid that does not divide the image is refused
    PUSH_N 20
    PUSH_N 0
    PUSH_N -5
    SYS_N_N SET_IMAGE_GRID, 3
    PUSH_N 20
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 20
    PUSH_N 3
    PUSH_N 1
    SYS_N_N SET_IMAGE_GRID, 3
    PUSH_N 20
    SYS_N_N IMAGE_CELLS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; colour key: red pixels of image 21 become transparent (components clamped to 0-255)
    PUSH_N 21
    PUSH_N 999
    PUSH_N -1
    PUSH_N 0
    SYS_N_N SET_IMAGE_COLOR_KEY, 4
    PUSH_N 8
    PUSH_N 4
    SYS_N_N CREATE_IMAGE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 7
    SYS_N_N SET_IMAGE, 1
    PUSH_N 0
    PUSH_N 255
    PUSH_N 0
    SYS_N_N SET_COLOR, 3
    SYS_N_N CLS, 0
    PUSH_N 255
    PUSH_N 255
    PUSH_N 255
    SYS_N_N SET_COLOR, 3
    PUSH_N 21
    PUSH_N 0
    PUSH_N 0
    SYS_N_N DRAW_IMAGE, 3
    LOAD_R_N r1, 0
    LOAD_R_N r2, 0
    CALL_R r7, 1
    LOAD_R_N r1, 7
    LOAD_R_N r2, 3
    CALL_R r7, 1
; legacy ids above 65536 are refused: the back buffer's id stops the run
    .line 2
    PUSH_N 65537
    SYS_N_N FREE_IMAGE, 1
    PUSH_S "not reached"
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
