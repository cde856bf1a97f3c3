; Records of 64 bytes with their line feed into records.txt, one FileWriteLine each, until stopped.
    PUSH_S "records.txt"
    SYS_N_N CREATE_FILE, 1
record:
    PUSH_N 0
    PUSH_S "record:0123456789abcdef0123456789abcdef0123456789abcdef01234567"
    SYS_N_N FILE_WRITE_LINE, 2
    JMP record
