; Font commands 85-92 and 95-97 with the built-in font 0, font files saved and loaded under
; their names, and where text goes before and after SetWindow.
    .file "fonts"
    .line 1
; the built-in font advances 8 pixels per character and has a line height of 16
    PUSH_S "abc"
    SYS_N_N FONT_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_S "abcd"
    SYS_N_N FONT_WIDTH, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 12.5
    SYS_N_N FONT_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N FONT_HEIGHT, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FONT_HEIGHT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FONT_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FONT_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; unknown fonts measure 0
    PUSH_N 5
    PUSH_S "abc"
    SYS_N_N FONT_WIDTH, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 5
    SYS_N_N FONT_HEIGHT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; SaveFont writes the pair f.txt / f.png; LoadFont cuts the extension, LoadFontLegacy does not
    PUSH_N 0
    PUSH_S "f"
    SYS_N_N SAVE_FONT, 2
    PUSH_S "f.txt"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "f.png"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "f.txt"
    SYS_N_N LOAD_FONT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "f"
    SYS_N_N LOAD_FONT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "f.x.y"
    SYS_N_N LOAD_FONT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "missing.txt"
    SYS_N_N LOAD_FONT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    PUSH_S "abc"
    SYS_N_N FONT_WIDTH, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    SYS_N_N FONT_HEIGHT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 9
    PUSH_S "f.txt"
    SYS_N_N LOAD_FONT_LEGACY, 2
    PUSH_N 9
    SYS_N_N FONT_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 9
    PUSH_S "f"
    SYS_N_N LOAD_FONT_LEGACY, 2
    PUSH_N 9
    SYS_N_N FONT_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a freed id is taken again
    PUSH_N 1
    SYS_N_N FREE_FONT, 1
    PUSH_N 1
    SYS_N_N FONT_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "f"
    SYS_N_N LOAD_FONT, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a current id without a font measures 0 until a font arrives under it
    PUSH_N 7
    SYS_N_N SET_FONT, 1
    SYS_N_N FONT_HEIGHT, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "abc"
    SYS_N_N FONT_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 7
    PUSH_S "f"
    SYS_N_N LOAD_FONT_LEGACY, 2
    PUSH_S "abc"
    SYS_N_N FONT_WIDTH, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N SET_FONT, 1
; without a window Write and WriteLine print, Center and SetCaret do nothing
    PUSH_S "console "
    SYS_N_N WRITE, 1
    PUSH_N 1.5
    SYS_N_N WRITE_LINE, 1
    SYS_N_N WRITE_LINE, 0
    PUSH_N 0
    SYS_N_N SET_JUSTIFICATION, 1
    PUSH_N 10
    PUSH_N 10
    SYS_N_N SET_CARET, 2
    PUSH_S "not shown"
    SYS_N_N CENTER, 1
    SYS_N_N CENTER, 0
    PUSH_S "still console"
    SYS_N_N WRITE_LINE, 1
; with a window open, text goes into the window; Pln stays on the console
    PUSH_S "t"
    PUSH_N 64
    PUSH_N 48
    SYS_N_N SET_WINDOW, 3
    PUSH_S "window"
    SYS_N_N WRITE, 1
    PUSH_S "window"
    SYS_N_N WRITE_LINE, 1
    PUSH_S "window"
    SYS_N_N CENTER, 1
    PUSH_S "after"
    SYS_N_N PLN, 1
; font legacy ids above 16383 are refused
    .line 2
    PUSH_N 16384
    PUSH_S "f"
    SYS_N_N LOAD_FONT_LEGACY, 2
    PUSH_S "not reached"
    SYS_N_N PLN, 1
    END
