; Sound and music commands 98-109 with a working device. Run in a directory holding "tone.wav"
; (22050 Hz mono). Each result is printed with Pln; the only sound played is tone.wav through
; PlaySound with its default volume and pan, so the device receives the tone at about 0.7071 on
; both channels.
; LoadSound takes the lowest free id from 1
    PUSH_S "tone.wav"
    SYS_N_N LOAD_SOUND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "tone.wav"
    SYS_N_N LOAD_SOUND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a missing file gives UNSET
    PUSH_S "missing.wav"
    SYS_N_N LOAD_SOUND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; music has its own ids; LoadMusic announces the id it tries
    PUSH_S "tone.wav"
    SYS_N_N LOAD_MUSIC, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    SYS_N_N MUSIC_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    SYS_N_N SOUND_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; a freed id is the next one allocated
    PUSH_N 1
    SYS_N_N FREE_SOUND, 1
    PUSH_N 1
    SYS_N_N SOUND_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "tone.wav"
    SYS_N_N LOAD_SOUND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; the legacy forms take any id and report nothing
    PUSH_N 70000
    PUSH_S "tone.wav"
    SYS_N_N LOAD_SOUND_LEGACY, 2
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 70000
    SYS_N_N SOUND_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 9
    PUSH_S "missing.wav"
    SYS_N_N LOAD_MUSIC_LEGACY, 2
    PUSH_N 9
    SYS_N_N MUSIC_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
; music operations on a music id that is not playing, and on unknown ids, do nothing
    PUSH_N 1
    PUSH_N 0.5
    SYS_N_N SET_MUSIC_VOLUME, 2
    PUSH_N 1
    SYS_N_N STOP_MUSIC, 1
    PUSH_N 42
    SYS_N_N PLAY_MUSIC, 1
    PUSH_N 42
    SYS_N_N FREE_MUSIC, 1
; a negative volume plays nothing; then the one audible play, with the defaults
    PUSH_N 70000
    PUSH_N -1
    SYS_N_N PLAY_SOUND, 2
    PUSH_N 70000
    SYS_N_N PLAY_SOUND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1
    SYS_N_N FREE_MUSIC, 1
    PUSH_N 1
    SYS_N_N MUSIC_EXISTS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1000
    SYS_N_N SLEEP_MS, 1
    END
