; Console and strings: line input on the console and the string commands.
;
; Asks for a name, then takes lines until an empty one (or the end of the input) and shows what
; the string commands make of each; at the end it reads a number with numeric line input.
; ReadLine gives "" both for an empty line and at the end of the input, so either ends a loop.
;
;     build/renv-asm examples/console.asm -o /tmp/console && /tmp/console
; Headless is the same program with its input from a file, as scripts/run-examples runs it:
;     /tmp/console < examples/assets/console-input.txt
;
; Registers: r1 the line read; r2 the number of lines; r3, r4 scratch.

    SYS WRITE "What is your name? "     ; without a window, Write prints with no line end
    SYS READ_LINE
    MOVE_R_R r1, r0
    JMPT_R r1, named                    ; "" is false
    LOAD_R_S r1, "stranger"
named:
    PUSH_S "Hello, "
    MOVE_R_R r0, r1
    ADD
    PUSH_R r0
    LOAD_R_S r0, "!"
    ADD
    MOVE_R_R r3, r0
    SYS PLN r3
    SYS PLN "Type lines of text; an empty line ends."

    LOAD_R_N r2, 0
next_line:
    SYS WRITE "> "
    SYS READ_LINE
    MOVE_R_R r1, r0
    JMPF_R r1, lines_done
    LOAD_R_N r0, 1
    ADD_R_R r2, r0

    LOAD_R_S r3, "  text      ["
    ADD_R_R r3, r1
    LOAD_R_S r0, "]"
    ADD_R_R r3, r0
    SYS PLN r3
    SYS UPPER_STR r1
    LOAD_R_S r3, "  upper     "
    ADD_R_R r3, r0
    SYS PLN r3
    SYS LOWER_STR r1
    LOAD_R_S r3, "  lower     "
    ADD_R_R r3, r0
    SYS PLN r3
    LEN_R_R r4, r1
    LOAD_R_S r3, "  length    "
    ADD_R_R r3, r4
    SYS PLN r3

; SplitStr skips empty pieces, so runs of spaces do not make empty words
    SYS SPLIT_STR r1, " "
    SIZEOF_R_R r4, r0
    LOAD_R_S r3, "  words     "
    ADD_R_R r3, r4
    SYS PLN r3

; the first word: everything before the first space, or the whole line
    SYS IN_STR r1, " "
    MOVE_R_R r4, r0
    LOAD_R_N r0, 0
    LT_R_R r0, r4                       ; 0 < position: there is a space after some text
    JMPF_R r0, whole_line
    SYS LEFT_STR r1, r4
    JMP first_word
whole_line:
    MOVE_R_R r0, r1
first_word:
    LOAD_R_S r3, "  first     "
    ADD_R_R r3, r0
    SYS PLN r3

; reversed, one byte at a time with MidStr (its count defaults to 1)
    LOAD_R_S r3, ""
    LEN_R_R r4, r1
reverse:
    JMPF_R r4, reversed                 ; stop at position 0
    LOAD_R_N r0, 1
    SUB_R_R r4, r0
    SYS MID_STR r1, r4
    ADD_R_R r3, r0
    JMP reverse
reversed:
    LOAD_R_S r0, "  reversed  "
    ADD_R_R r0, r3
    MOVE_R_R r3, r0
    SYS PLN r3

    SYS REPLACE_STR r1, "a", "4"
    LOAD_R_S r3, "  a to 4    "
    ADD_R_R r3, r0
    SYS PLN r3

; Asc reads the first byte as a signed number; Chr turns a code back into a one-byte string
    SYS ASC r1
    MOVE_R_R r4, r0
    LOAD_R_S r3, "  code      "
    ADD_R_R r3, r4
    LOAD_R_S r0, " is "
    ADD_R_R r3, r0
    SYS CHR r4
    ADD_R_R r3, r0
    SYS PLN r3
    JMP next_line

lines_done:
    LOAD_R_S r3, "Lines read: "
    ADD_R_R r3, r2
    SYS PLN r3

; numeric input: the result is a number (text that is no number gives 0)
    SYS WRITE "A number to double: "
    SYS READ_LINE 0, 1
    MOVE_R_R r4, r0
    ADD_R_R r4, r0
    LOAD_R_S r3, "Twice that is "
    ADD_R_R r3, r4
    SYS PLN r3
    END
