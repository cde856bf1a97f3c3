; Text: bitmap fonts made from system fonts by face name, justification, and line input in the
; window.
;
; CreateFont asks the system for a face by name and renders it into a bitmap font; every later
; Write draws from that bitmap in the current colour. SetJustification decides how text sits on
; the caret: -1 starts there, 0 centres on it, 1 ends there. ReadLine with a window open edits
; the line on screen (with a blinking cursor) and returns it when Return is pressed.
; The faces used here come with the fonts-dejavu and fonts-liberation2 packages.
;
;     build/renv-asm examples/text.asm -o /tmp/text && /tmp/text
; type a name and press Return, then Escape or close the window.
; Headless: /tmp/text --headless writes a fixed name where the line input would be (nobody
; types there), saves text.png and prints the fonts' measurements.
;
; Registers: r1 to r5 the fonts; r6, r7 scratch; r8 the name; r9 1 when headless.

.const W 320
.const H 240
.const MIDDLE 160

    OPT_LOADSINGLEVARG_R_S r1, "args"
    SYS HAS_VALUE r1, "--headless"
    MOVE_R_R r9, r0

; name, size, bold, italic, underline, smooth (the last four 0 when left out)
    SYS CREATE_FONT "DejaVu Sans", 20, 1
    MOVE_R_R r1, r0
    SYS CREATE_FONT "DejaVu Serif", 16, 0, 1
    MOVE_R_R r2, r0
    SYS CREATE_FONT "Liberation Sans", 16, 0, 0, 1
    MOVE_R_R r3, r0
    SYS CREATE_FONT "Liberation Mono", 14
    MOVE_R_R r4, r0
    SYS CREATE_FONT "DejaVu Sans", 16, 0, 0, 0, 1
    MOVE_R_R r5, r0

; the measurements: FontHeight is the line height, FontWidth the width of a text; a table of the
; five ids lets one loop visit them
    MGLOBAL
    MADD_S "fonts"
    MLOAD_S "fonts"
    NEWTBL_R r6
    MSET_R r6
    SYS INSERT r6, 1, r1                ; tables are shared: inserting through r6 fills "fonts"
    SYS INSERT r6, 2, r2
    SYS INSERT r6, 3, r3
    SYS INSERT r6, 4, r4
    SYS INSERT r6, 5, r5
    LOAD_R_N r6, 1
measure:
    MGLOBAL
    MLOAD_S "fonts"
    MLOAD_R r6
    MGET_R r7
    LOAD_R_S r8, "font "
    ADD_R_R r8, r7
    JMPT_R r7, font_made                ; Unset when the face could not be made
    LOAD_R_S r0, ": not available"
    ADD_R_R r8, r0
    SYS PLN r8
    JMP measured
font_made:
    LOAD_R_S r0, ": line height "
    ADD_R_R r8, r0
    SYS FONT_HEIGHT r7
    ADD_R_R r8, r0
    LOAD_R_S r0, ", 'Hello, world' "
    ADD_R_R r8, r0
    SYS FONT_WIDTH r7, "Hello, world"
    ADD_R_R r8, r0
    LOAD_R_S r0, " pixels wide"
    ADD_R_R r8, r0
    SYS PLN r8
measured:
    LOAD_R_N r0, 1
    ADD_R_R r6, r0
    LOAD_R_N r0, 5
    GE_R_R r0, r6
    JMPT_R r0, measure

    SYS SET_WINDOW "Text", W, H, 0, 2
    SYS SET_COLOR 250, 246, 236
    SYS CLS

; a title centred on the caret's x with Center (which ignores the justification)
    SYS SET_FONT r1
    SYS SET_COLOR 30, 60, 120
    SYS SET_CARET MIDDLE, 6
    SYS CENTER "Fonts by name"

; each face writes its own name; WriteLine returns to the caret's starting x
    SYS SET_CARET 10, 36
    SYS SET_COLOR 40, 40, 40
    SYS SET_FONT r2
    SYS WRITE_LINE "DejaVu Serif, italic"
    SYS SET_FONT r3
    SYS WRITE_LINE "Liberation Sans, underlined"
    SYS SET_FONT r4
    SYS WRITE_LINE "Liberation Mono: 0123456789"
    SYS SET_FONT r5
    SYS WRITE_LINE "DejaVu Sans, smoothed edges"
    SYS SET_FONT DEFAULT_FONT
    SYS WRITE_LINE "the built-in font"

; justification around the middle line
    SYS SET_COLOR 200, 120, 120
    SYS DRAW_LINE MIDDLE, 130, MIDDLE, 186
    SYS SET_FONT r3                     ; underlined: the line shows where each text starts and ends
    SYS SET_COLOR 40, 40, 40
    SYS SET_CARET MIDDLE, 132
    SYS SET_JUSTIFICATION -1
    SYS WRITE_LINE "starts at the line"
    SYS SET_JUSTIFICATION 0
    SYS WRITE_LINE "centred on it"
    SYS SET_JUSTIFICATION 1
    SYS WRITE_LINE "ends at the line"
    SYS SET_JUSTIFICATION -1

; line input in the window, at the caret, in the current font and colour
    SYS SET_FONT r5
    SYS SET_COLOR 30, 60, 120
    SYS SET_CARET 10, 200
    SYS WRITE "Your name: "
    JMPT_R r9, typed
    SYS READ_LINE 20                    ; at most 20 characters
    MOVE_R_R r8, r0
    JMP greet
typed:
    LOAD_R_S r8, "Ada"
    SYS WRITE_LINE r8
greet:
    JMPT_R r8, named
    LOAD_R_S r8, "stranger"
named:
    SYS SET_FONT r1
    SYS SET_COLOR 120, 40, 40
    SYS SET_CARET MIDDLE, 216
    LOAD_R_S r6, "Hello, "
    ADD_R_R r6, r8
    LOAD_R_S r0, "!"
    ADD_R_R r6, r0
    SYS CENTER r6

    JMPT_R r9, headless
wait:
    SYS FRAME_SLEEP_MS 30
    SYS KEY_DOWN VK_ESCAPE
    JMPF_R r0, wait
    END
headless:
    SYS SAVE_IMAGE BACKBUFFER, "text.png"
    END
