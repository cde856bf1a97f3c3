; Console commands: Write, WriteLine, Pln, ReadLine from standard input (cmd_console.in), and the
; shell commands System and Capture. Output is flushed before a shell command runs, so the lines
; appear in program order.
; Write leaves the line open; ReadLine takes the next input line without its line feed.
    PUSH_S "prompt> "
    SYS_N_N WRITE, 1
    SYS_N_N READ_LINE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; Numeric input (type 1): the text's leading number.
    PUSH_N 0
    PUSH_N 1
    SYS_N_N READ_LINE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; Only the low byte of the type counts: 257 is numeric too.
    PUSH_N 5
    PUSH_N 257
    SYS_N_N READ_LINE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; The maximum length does not apply to the console; bytes arrive as they are.
    PUSH_N 5
    PUSH_N 2
    SYS_N_N READ_LINE, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; The last line has no line feed; after it, input at its end gives "".
    SYS_N_N READ_LINE, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N READ_LINE, 0
    PUSH_R r0
    SYS_N_N WRITE_LINE, 1
; WriteLine and Pln without an argument end the line.
    PUSH_S "w"
    SYS_N_N WRITE, 1
    SYS_N_N WRITE_LINE, 0
    SYS_N_N PLN, 0
    PUSH_N 2.5
    SYS_N_N WRITE_LINE, 1
; System runs through the shell; its output lands after ours.
    PUSH_S "before"
    SYS_N_N WRITE, 1
    PUSH_S "echo ' system'; exit 3"
    SYS_N_N SYSTEM, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; Capture returns the whole output, line feeds included.
    PUSH_S "printf 'a\\nb'"
    SYS_N_N CAPTURE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; A command that prints nothing gives UNSET.
    PUSH_S "true"
    SYS_N_N CAPTURE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; Output is kept up to its first NUL byte.
    PUSH_S "printf 'x\\000y'"
    SYS_N_N CAPTURE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; Output of any size arrives whole: 200000 bytes.
    PUSH_S "head -c 200000 /dev/zero | tr '\\000' q"
    SYS_N_N CAPTURE, 1
    LEN_R_R r1, r0
    PUSH_R r1
    SYS_N_N PLN, 1
    END
