; a.b.c = 3 through the create-enter-swap opcodes; then delete while iterating (refused).
.debug
    MGLOBAL
    MPUSH
    MGLOBAL
    OPT_MALS_S "a"
    MSWAP
    NEWTBL_R r0
    OPT_MSSP_R r0
    MGLOBAL
    MLOAD_S "a"
    MPUSH
    OPT_MALS_N 7
    MSWAP
    MSET_N 3
    MPOP
    LOAD_R_S r1, "k"
    MADD_R r1
    IPUSH
    ILOAD
    MDEL_R r1
    IFREE
    IPOP
    MDEL_N 7
    END
