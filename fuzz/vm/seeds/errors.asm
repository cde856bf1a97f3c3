.file "err"
.line 3
    POP_R r0
    END
