; A line that never ends: FileReadLine on /dev/zero keeps growing its buffer until memory runs out
; (under rt_oom_read_line.vmem), and the run must end with the command's out-of-memory error.
.file "zero"
.line 1
    PUSH_S "/dev/zero"
    SYS_N_N OPEN_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
.line 2
    PUSH_R r0
    SYS_N_N FILE_READ_LINE, 1
    PUSH_S "not reached"
    SYS_N_N PLN, 1
