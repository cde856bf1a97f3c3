; Rnd (7) and Randomize (8): the exact sequence of the 32-bit generator and each call form.
; Each call's result is printed with Pln.
; a fresh run starts from state 1: 16838 / 32768
    SYS_N_N RND, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N RND, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; one bound: 0 .. n-1
    PUSH_N 6
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; floored: 5.9 is 5
    PUSH_N 5.9
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; negative: -n+1 .. 0
    PUSH_N -10
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; zero is 0 and still advances
    PUSH_N 0
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; two bounds in either order
    PUSH_N 3
    PUSH_N 1
    SYS_N_N RND, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N -2.5
    PUSH_N 2.5
    SYS_N_N RND, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; a range wider than 32 bits: the lowest 32768 values
    PUSH_N -3000000000.0
    PUSH_N 3000000000.0
    SYS_N_N RND, 2
    PUSH_R r0
    SYS_N_N PLN, 1
; three arguments: a fraction
    PUSH_N 1
    PUSH_N 2
    PUSH_N 3
    SYS_N_N RND, 3
    PUSH_R r0
    SYS_N_N PLN, 1
; Randomize(1) restarts the start sequence
    PUSH_N 1
    SYS_N_N RANDOMIZE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N RND, 0
    PUSH_R r0
    SYS_N_N PLN, 1
; Randomize(-1) sets the state 4294967295
    PUSH_N -1
    SYS_N_N RANDOMIZE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N RND, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1000
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; seeds are floored, then reduced to 32 bits
    PUSH_N 4294967303.5
    SYS_N_N RANDOMIZE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 100
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    END
