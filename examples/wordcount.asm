; Word counter: tables and files.
;
; Reads a text file line by line, splits each line into words, counts every word in a table
; keyed by the word, picks the eight most frequent with a table iterator, writes them to
; wordcount.txt, reads that file back line by line, and draws the counts as a bar chart.
;
;     build/renv-asm examples/wordcount.asm -o /tmp/wordcount && (cd examples && /tmp/wordcount)
; counts assets/sample.txt, or the file named by the first argument; the chart stays up until
; Escape or the window is closed. With --headless it saves wordcount.png and ends.
;
; Registers: r1 the file id, later the rank; r2 the word; r3 scratch; r4 the number of words;
; r5, r6 the key and value under the iterator; r7, r8 the best count and its word; r9 headless.

.const TOP 8
.const PUNCTUATION ".,;:!?\"()"

    OPT_LOADSINGLEVARG_R_S r1, "args"
    SYS HAS_VALUE r1, "--headless"
    MOVE_R_R r9, r0

; the file: args[1] unless that is the headless switch
    LOAD_R_S r2, "assets/sample.txt"
    SYS HAS_KEY r1, 1
    JMPF_R r0, open
    MGLOBAL
    MLOAD_S "args"
    MLOAD_N 1
    MGET_R r3
    LOAD_R_S r0, "--headless"
    EQ_R_R r0, r3
    JMPT_R r0, open
    MOVE_R_R r2, r3
open:
    SYS OPEN_FILE r2
    MOVE_R_R r1, r0
    TYPEOF_R_R r0, r1                   ; the first file id is 0, which is false: test the type
    LOAD_R_N r3, T_NUM
    EQ_R_R r0, r3
    JMPT_R r0, opened
    LOAD_R_S r3, "wordcount: cannot open "
    ADD_R_R r3, r2
    SYS PLN r3
    END
opened:
    MGLOBAL                             ; counts = new table, a global
    MADD_S "counts"
    MLOAD_S "counts"
    NEWTBL_R r3
    MSET_R r3
    LOAD_R_N r4, 0

; ---- count: counts[word] = counts[word] + 1 ----------------------------------------------------
; Lines are split at spaces rather than read with FileRead: FileRead takes a token that starts
; with a double quote up to the next quote, spaces and all.
next_line:
    SYS FILE_READ_LINE r1
    MOVE_R_R r2, r0
    TYPEOF_R_R r3, r2                   ; Unset at the end of the file
    JMPF_R r3, counted
    SYS LOWER_STR r2
    MOVE_R_R r2, r0
    LOAD_R_N r3, 0                      ; drop punctuation, one character of PUNCTUATION at a time
strip:
    SYS MID_STR PUNCTUATION, r3
    JMPF_R r0, stripped
    MOVE_R_R r5, r0
    SYS REPLACE_STR r2, r5, ""
    MOVE_R_R r2, r0
    LOAD_R_N r0, 1
    ADD_R_R r3, r0
    JMP strip
stripped:
    SYS SPLIT_STR r2, " "               ; the words under keys 0, 1, 2, ...; no empty ones
    MGLOBAL
    MADD_S "words"
    MLOAD_S "words"
    MSET_R r0
    IPUSH
    LOAD_R_N r0, 0
    TEST_R r0                           ; a clear flag: ILOAD delivers values only
    ILOAD
each_word:
    IHASNEXT
    JMPF line_done
    IVALUE_R r2
    LOAD_R_N r0, 1
    ADD_R_R r4, r0
    MGLOBAL
    MLOAD_S "counts"
    MADD_R r2                           ; the field exists from now on, Unset when new
    MLOAD_R r2
    MGET_R r3
    JMPT_R r3, seen
    LOAD_R_N r3, 0
seen:
    LOAD_R_N r0, 1
    ADD_R_R r3, r0
    MSET_R r3
    INEXT
    JMP each_word
line_done:
    IFREE
    IPOP
    JMP next_line
counted:
    SYS FREE_FILE r1

    LOAD_R_S r3, "words: "
    ADD_R_R r3, r4
    LOAD_R_S r0, ", different: "
    ADD_R_R r3, r0
    OPT_LOADSINGLEVARG_R_S r0, "counts"
    SIZEOF_R_R r0, r0
    ADD_R_R r3, r0
    SYS PLN r3

; ---- the most frequent words: find the largest count, move it to top, repeat -------------------
    MGLOBAL
    MADD_S "top"
    MLOAD_S "top"
    NEWTBL_R r3
    MSET_R r3
    LOAD_R_N r1, 0
rank:
    LOAD_R_N r7, 0
    MGLOBAL
    MLOAD_S "counts"
    IPUSH
    LOAD_R_N r0, 1
    TEST_R r0                           ; the flag asks ILOAD for keys as well as values
    ILOAD
scan:
    IHASNEXT
    JMPF scanned
    IKEY_R r5
    IVALUE_R r6
    MOVE_R_R r0, r6
    GT_R_R r0, r7                       ; strictly greater: ties go to the word seen first
    JMPF_R r0, not_better
    MOVE_R_R r7, r6
    MOVE_R_R r8, r5
not_better:
    INEXT
    JMP scan
scanned:
    IFREE                               ; unlocks the table, so that the word can be deleted
    IPOP
    JMPF_R r7, ranked                   ; fewer than TOP different words
    MGLOBAL                             ; top[rank] = word, then the word leaves counts
    MLOAD_S "top"
    MADD_R r1
    MLOAD_R r1
    MSET_R r8
    MGLOBAL
    MLOAD_S "counts"
    MDEL_R r8
    MGLOBAL                             ; and its count goes to "tally", under the same rank
    MADD_S "tally"
    MLOAD_S "tally"
    MGET_R r0
    JMPT_R r0, has_tally
    NEWTBL_R r0
    MSET_R r0
has_tally:
    MADD_R r1
    MLOAD_R r1
    MSET_R r7
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    LOAD_R_N r0, TOP
    GT_R_R r0, r1
    JMPT_R r0, rank
ranked:

; ---- wordcount.txt: one "word count" line per rank, written and read back ---------------------
    SYS CREATE_FILE "wordcount.txt"
    MOVE_R_R r1, r0
    LOAD_R_N r2, 0
write_line:
    OPT_LOADSINGLEVARG_R_S r0, "top"
    SYS HAS_KEY r0, r2
    JMPF_R r0, written
    MGLOBAL
    MLOAD_S "top"
    MLOAD_R r2
    MGET_R r3
    LOAD_R_S r0, " "
    ADD_R_R r3, r0
    MGLOBAL
    MLOAD_S "tally"
    MLOAD_R r2
    MGET_R r0
    ADD_R_R r3, r0
    SYS FILE_WRITE_LINE r1, r3
    LOAD_R_N r0, 1
    ADD_R_R r2, r0
    JMP write_line
written:
    SYS FREE_FILE r1

    SYS PLN "wordcount.txt holds:"
    SYS OPEN_FILE "wordcount.txt"
    MOVE_R_R r1, r0
read_line:
    SYS FILE_READ_LINE r1
    MOVE_R_R r3, r0
    JMPF_R r3, read_done                ; Unset at the end; the last "" after the final line end too
    LOAD_R_S r0, "  "
    ADD_R_R r0, r3
    MOVE_R_R r3, r0
    SYS PLN r3
    JMP read_line
read_done:
    SYS FREE_FILE r1

; ---- the chart: one bar per word, as long as its count relative to the first ---------------------
    SYS SET_WINDOW "Word counter", 320, 200, 0, 2
    SYS SET_REDRAW 0
    SYS SET_COLOR 24, 28, 40
    SYS CLS
    SYS SET_COLOR 255, 255, 255
    SYS SET_CARET 8, 6
    SYS WRITE_LINE "Most frequent words"
    MGLOBAL
    MLOAD_S "tally"
    MLOAD_N 0
    MGET_R r7                           ; the largest count: the full bar width
    LOAD_R_N r2, 0
bar:
    OPT_LOADSINGLEVARG_R_S r0, "top"
    SYS HAS_KEY r0, r2
    JMPF_R r0, chart_done
    MOVE_R_R r5, r2                     ; r5: the bar's y = 28 + 20 * rank
    LOAD_R_N r0, 20
    MUL_R_R r5, r0
    LOAD_R_N r0, 28
    ADD_R_R r5, r0
    MGLOBAL
    MLOAD_S "top"
    MLOAD_R r2
    MGET_R r8
    MGLOBAL
    MLOAD_S "tally"
    MLOAD_R r2
    MGET_R r6
    SYS SET_COLOR 220, 220, 220
    SYS SET_CARET 8, r5
    SYS WRITE r8
    MOVE_R_R r3, r6                     ; width = count * 200 / largest count
    LOAD_R_N r0, 200
    MUL_R_R r3, r0
    DIV_R_R r3, r7
    MOVE_R_R r4, r2                     ; a colour of its own for each bar
    LOAD_R_N r0, 24
    MUL_R_R r4, r0
    LOAD_R_N r0, 60
    ADD_R_R r4, r0
    SYS SET_COLOR r4, 180, 230
    SYS DRAW_RECT 100, r5, r3, 14, 1
    SYS SET_COLOR 255, 255, 255
    SYS DRAW_RECT 100, r5, 200, 14
    MOVE_R_R r3, r6
    STR_R r3
    SYS SET_COLOR 0, 0, 0
    SYS SET_CARET 104, r5
    SYS WRITE r3
    LOAD_R_N r0, 1
    ADD_R_R r2, r0
    JMP bar
chart_done:
    SYS REDRAW_WINDOW
    JMPT_R r9, headless

wait:
    SYS FRAME_SLEEP_MS 30
    SYS KEY_DOWN VK_ESCAPE
    JMPF_R r0, wait
    END

headless:
    SYS SAVE_IMAGE BACKBUFFER, "wordcount.png"
    END
