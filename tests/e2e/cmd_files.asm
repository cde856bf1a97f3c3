; File commands 30-40 in the case's scratch directory: ids, writing, the three readers, and the
; quiet failures. Each call's result is printed with Pln. Files are binary: bytes go through as
; they are.
; the first CreateFile of a run gets id 0
    PUSH_S "data.txt"
    SYS_N_N CREATE_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; numbers are written in their printed form; a carriage return is written as it is
    PUSH_N 0
    PUSH_S "  abc \"d e\" "
    SYS_N_N FILE_WRITE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_N 12
    SYS_N_N FILE_WRITE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_N 1.5
    SYS_N_N FILE_WRITE_LINE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; one argument writes an empty line
    PUSH_N 0
    SYS_N_N FILE_WRITE_LINE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_S "x\x0dy"
    SYS_N_N FILE_WRITE_LINE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_S "a\"b \xff"
    SYS_N_N FILE_WRITE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FREE_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; freed ids are reused
    PUSH_S "data.txt"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; tokens: blanks skipped, a quoted token keeps its blank
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a quote inside a token is just a byte
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    SYS_N_N FILE_READ, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a file at its end stays exhausted
    PUSH_N 0
    SYS_N_N FILE_READ_LINE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "data.txt"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; lines: the line feed is not stored
    PUSH_N 1
    SYS_N_N FILE_READ_LINE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FILE_READ_LINE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FILE_READ_LINE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; bytes: 0-255
    PUSH_N 1
    SYS_N_N FILE_READ_CHAR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FILE_READ_CHAR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FILE_READ_LINE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FILE_READ_CHAR, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a missing file: UNSET, no error
    PUSH_S "missing.txt"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; legacy ids are the program's choice, negative ones too
    PUSH_N -4
    PUSH_S "legacy.txt"
    SYS_N_N CREATE_FILE_LEGACY, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N -4
    SYS_N_N FILE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; FileExists says nothing about files on disk
    PUSH_N 3
    SYS_N_N FILE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a legacy open that fails is silent
    PUSH_N 3
    PUSH_S "missing.txt"
    SYS_N_N OPEN_FILE_LEGACY, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 3
    SYS_N_N FILE_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; after legacy id 2 is taken, new ids skip it
    PUSH_N 2
    PUSH_S "data.txt"
    SYS_N_N OPEN_FILE_LEGACY, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "more.txt"
    SYS_N_N CREATE_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 99
    SYS_N_N FREE_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    END
