; Sound: effects placed left to right with pan, and looping music with its own volume.
;
; The WAV files come from assets/make-assets.py: blip.wav and noise.wav are effects (noise.wav
; is 8-bit at 11025 Hz; the loader converts every file to the mixer's format), music.wav loops.
; Every effect played leaves a marker where it sounded, fading as it ages; the bar below shows
; the music's volume.
;
;     build/renv-asm examples/sound.asm -o /tmp/sound && (cd examples && /tmp/sound)
; Left/Right move the pan, Space plays the blip, N the noise at half volume, M starts or stops
; the music, Up/Down change its volume; Escape or closing the window ends.
; Headless: /tmp/sound --headless plays a fixed sequence (blips from left to right, the noise,
; the music fading down), prints it, saves sound.png and ends. Without a sound device the loads
; give Unset and everything else still runs, silently.
;
; Globals: the ids (blip, noise, music), the state (pan, volume, playing, frame) and the markers
; (marks: x, kind and frame of birth at keys 3i, 3i + 1, 3i + 2; count).

.const W 240
.const H 120
.const FRAMES 48

    MGLOBAL
    MADD_S "blip"
    MADD_S "noise"
    MADD_S "music"
    MADD_S "pan"
    MADD_S "volume"
    MADD_S "playing"
    MADD_S "frame"
    MADD_S "marks"
    MADD_S "count"
    MADD_S "headless"
    MLOAD_S "pan"
    MSET_N 0
    MGLOBAL
    MLOAD_S "volume"
    MSET_N 1
    MGLOBAL
    MLOAD_S "playing"
    MSET_N 0
    MGLOBAL
    MLOAD_S "frame"
    MSET_N 0
    MGLOBAL
    MLOAD_S "count"
    MSET_N 0
    MGLOBAL
    MLOAD_S "marks"
    NEWTBL_R r0
    MSET_R r0
    OPT_LOADSINGLEVARG_R_S r1, "args"
    SYS HAS_VALUE r1, "--headless"
    MGLOBAL
    MLOAD_S "headless"
    MSET_R r0

    SYS LOAD_SOUND "assets/blip.wav"
    MGLOBAL
    MLOAD_S "blip"
    MSET_R r0
    SYS LOAD_SOUND "assets/noise.wav"
    MGLOBAL
    MLOAD_S "noise"
    MSET_R r0
    SYS LOAD_MUSIC "assets/music.wav"   ; prints "Load music id = N" by itself
    MGLOBAL
    MLOAD_S "music"
    MSET_R r0
    OPT_LOADSINGLEVARG_R_S r1, "blip"
    OPT_LOADSINGLEVARG_R_S r2, "noise"
    OPT_LOADSINGLEVARG_R_S r3, "music"
    LOAD_R_S r4, "sound ids: blip "
    ADD_R_R r4, r1
    LOAD_R_S r0, ", noise "
    ADD_R_R r4, r0
    ADD_R_R r4, r2
    LOAD_R_S r0, ", music "
    ADD_R_R r4, r0
    ADD_R_R r4, r3
    SYS PLN r4

    SYS SET_WINDOW "Sound", W, H, 0, 3
    SYS SET_REDRAW 0

frame:
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    LOAD_R_L r9, keys
    JMPF_R r0, read
    LOAD_R_L r9, script
read:
    CALL_R r9, 1
    JMPF_R r0, finish
    LOAD_R_L r9, redraw
    CALL_R r9, 1
    SYS FRAME_SLEEP_MS 30
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    MGLOBAL
    MLOAD_S "frame"
    MSET_R r1
    JMP frame

finish:
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPF_R r0, done
    SYS SAVE_IMAGE BACKBUFFER, "sound.png"
    OPT_LOADSINGLEVARG_R_S r1, "volume"
    LOAD_R_S r2, "music volume at the end: "
    ADD_R_R r2, r1
    SYS PLN r2
done:
    OPT_LOADSINGLEVARG_R_S r0, "playing"
    JMPF_R r0, quiet
    LOAD_R_L r9, toggle_music
    CALL_R r9, 1
quiet:
    END

; ---- script: the headless sequence, by frame number; r0 = 0 after the last frame ---------------
; frame 0 starts the music looping; frames 4, 10, ... 28 play the blip at pans -1 to 1;
; frame 34 plays the noise at half volume; from frame 8 on the music fades by 0.02 a frame.
script:
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r0, FRAMES
    GT_R_R r0, r1
    JMPF_R r0, script_end
    JMPT_R r1, no_music
    LOAD_R_L r9, toggle_music
    CALL_R r9, 1
no_music:
    MOVE_R_R r2, r1                     ; frames 4 + 6k for k = 0..4: a blip at pan k / 2 - 1
    LOAD_R_N r0, 4
    SUB_R_R r2, r0
    MOVE_R_R r3, r2
    LOAD_R_N r0, 6
    MOD_R_R r3, r0
    JMPT_R r3, no_blip
    DIV_R_R r2, r0                      ; k
    MOVE_R_R r0, r2
    LOAD_R_N r3, 0
    LT_R_R r0, r3
    LOAD_R_N r3, 4
    LT_R_R r3, r2
    OR_R_R r0, r3
    JMPT_R r0, no_blip                  ; k < 0 or 4 < k
    LOAD_R_N r0, 2
    DIV_R_R r2, r0
    LOAD_R_N r0, 1
    SUB_R_R r2, r0
    MGLOBAL
    MLOAD_S "pan"
    MSET_R r2
    LOAD_R_N r8, 0
    LOAD_R_L r9, effect
    CALL_R r9, 1
no_blip:
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r0, 34
    TESTEQ_R_R r0, r1
    JMPF no_noise
    MGLOBAL
    MLOAD_S "pan"
    MSET_N 0
    LOAD_R_N r8, 1
    LOAD_R_L r9, effect
    CALL_R r9, 1
no_noise:
    OPT_LOADSINGLEVARG_R_S r1, "frame"
    LOAD_R_N r0, 8
    GE_R_R r1, r0
    JMPF_R r1, script_done
    LOAD_R_N r1, -0.02
    LOAD_R_L r9, change_volume
    CALL_R r9, 1
script_done:
    LOAD_R_N r0, 1
    RET
script_end:
    LOAD_R_N r0, 0
    RET

; ---- keys: the interactive controls; r0 = 0 to end ---------------------------------------------
keys:
    SYS KEY_DOWN VK_ESCAPE
    JMPT_R r0, keys_end
    OPT_LOADSINGLEVARG_R_S r1, "pan"
    SYS KEY_DOWN VK_LEFT
    JMPF_R r0, not_left
    LOAD_R_N r0, 0.05
    SUB_R_R r1, r0
not_left:
    SYS KEY_DOWN VK_RIGHT
    JMPF_R r0, not_right
    LOAD_R_N r0, 0.05
    ADD_R_R r1, r0
not_right:
    LOAD_R_N r0, -1
    MAX_R_R r1, r0
    LOAD_R_N r0, 1
    MIN_R_R r1, r0
    MGLOBAL
    MLOAD_S "pan"
    MSET_R r1
    SYS KEY_DOWN VK_SPACE, 1            ; read and clear: one sound a press
    JMPF_R r0, not_space
    LOAD_R_N r8, 0
    LOAD_R_L r9, effect
    CALL_R r9, 1
not_space:
    SYS KEY_DOWN VK_N, 1
    JMPF_R r0, not_n
    LOAD_R_N r8, 1
    LOAD_R_L r9, effect
    CALL_R r9, 1
not_n:
    SYS KEY_DOWN VK_M, 1
    JMPF_R r0, not_m
    LOAD_R_L r9, toggle_music
    CALL_R r9, 1
not_m:
    SYS KEY_DOWN VK_UP
    JMPF_R r0, not_up
    LOAD_R_N r1, 0.02
    LOAD_R_L r9, change_volume
    CALL_R r9, 1
not_up:
    SYS KEY_DOWN VK_DOWN
    JMPF_R r0, not_down
    LOAD_R_N r1, -0.02
    LOAD_R_L r9, change_volume
    CALL_R r9, 1
not_down:
    LOAD_R_N r0, 1
    RET
keys_end:
    LOAD_R_N r0, 0
    RET

; ---- effect: play sound kind r8 (0 blip, 1 noise at half volume) at the current pan -------------
effect:
    OPT_LOADSINGLEVARG_R_S r3, "pan"
    OPT_LOADSINGLEVARG_R_S r1, "blip"
    LOAD_R_N r2, 1
    LOAD_R_S r4, "blip"
    JMPF_R r8, chosen
    OPT_LOADSINGLEVARG_R_S r1, "noise"
    LOAD_R_N r2, 0.5
    LOAD_R_S r4, "noise"
chosen:
    SYS PLAY_SOUND r1, r2, r3           ; id, volume, pan from -1 (left) to 1 (right)
    OPT_LOADSINGLEVARG_R_S r5, "count"  ; the marker: x = 120 + 100 * pan
    LOAD_R_N r0, 3
    MUL_R_R r5, r0
    MOVE_R_R r6, r3
    LOAD_R_N r0, 100
    MUL_R_R r6, r0
    LOAD_R_N r0, 120
    ADD_R_R r6, r0
    OPT_LOADSINGLEVARG_R_S r7, "marks"
    SYS INSERT r7, r5, r6
    LOAD_R_N r0, 1
    ADD_R_R r5, r0
    SYS INSERT r7, r5, r8
    LOAD_R_N r0, 1
    ADD_R_R r5, r0
    OPT_LOADSINGLEVARG_R_S r6, "frame"
    SYS INSERT r7, r5, r6
    OPT_LOADSINGLEVARG_R_S r5, "count"
    LOAD_R_N r0, 1
    ADD_R_R r5, r0
    MGLOBAL
    MLOAD_S "count"
    MSET_R r5
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPF_R r0, effect_done
    LOAD_R_S r5, "frame "
    ADD_R_R r5, r6
    LOAD_R_S r0, ": "
    ADD_R_R r5, r0
    ADD_R_R r5, r4
    LOAD_R_S r0, " at volume "
    ADD_R_R r5, r0
    ADD_R_R r5, r2
    LOAD_R_S r0, ", pan "
    ADD_R_R r5, r0
    ADD_R_R r5, r3
    SYS PLN r5
effect_done:
    RET

; ---- toggle_music: start the music looping, or stop it ----------------------------------------
toggle_music:
    OPT_LOADSINGLEVARG_R_S r1, "music"
    OPT_LOADSINGLEVARG_R_S r2, "playing"
    NOT_R r2
    MGLOBAL
    MLOAD_S "playing"
    MSET_R r2
    JMPF_R r2, stop_music
    SYS PLAY_MUSIC r1, 1                ; 1: loop until stopped
    OPT_LOADSINGLEVARG_R_S r3, "volume"
    SYS SET_MUSIC_VOLUME r1, r3
    LOAD_R_S r3, "music loops"
    JMP music_said
stop_music:
    SYS STOP_MUSIC r1
    LOAD_R_S r3, "music stops"
music_said:
    OPT_LOADSINGLEVARG_R_S r0, "headless"
    JMPF_R r0, music_done
    SYS PLN r3
music_done:
    RET

; ---- change_volume: the music's volume plus r1, kept in 0..1 -----------------------------------
change_volume:
    OPT_LOADSINGLEVARG_R_S r2, "volume"
    ADD_R_R r2, r1
    LOAD_R_N r0, 0
    MAX_R_R r2, r0
    LOAD_R_N r0, 1
    MIN_R_R r2, r0
    MGLOBAL
    MLOAD_S "volume"
    MSET_R r2
    OPT_LOADSINGLEVARG_R_S r1, "music"
    SYS SET_MUSIC_VOLUME r1, r2
    RET

; ---- redraw: speakers, the markers fading with age, the pan pointer and the volume bar -----------
redraw:
    SYS SET_COLOR 20, 24, 36
    SYS CLS
    SYS SET_COLOR 90, 90, 110
    SYS DRAW_LINE 20, 50, 220, 50
    SYS DRAW_RECT 6, 40, 10, 20, 1      ; the left and right speakers
    SYS DRAW_RECT 224, 40, 10, 20, 1
    SYS SET_COLOR 200, 200, 200
    SYS SET_CARET 7, 64
    SYS WRITE "L"
    SYS SET_CARET 225, 64
    SYS WRITE "R"
    LOAD_R_N r1, 0                      ; r1: the marker
mark:
    OPT_LOADSINGLEVARG_R_S r0, "count"
    GT_R_R r0, r1
    JMPF_R r0, marks_done
    MOVE_R_R r2, r1
    LOAD_R_N r0, 3
    MUL_R_R r2, r0
    MGLOBAL
    MLOAD_S "marks"
    MLOAD_R r2
    MGET_R r3                           ; x
    LOAD_R_N r0, 1
    ADD_R_R r2, r0
    MGLOBAL
    MLOAD_S "marks"
    MLOAD_R r2
    MGET_R r4                           ; kind
    ADD_R_R r2, r0
    MGLOBAL
    MLOAD_S "marks"
    MLOAD_R r2
    MGET_R r5                           ; born
    OPT_LOADSINGLEVARG_R_S r6, "frame"  ; alpha 255 - 8 * age, at least 40
    SUB_R_R r6, r5
    LOAD_R_N r0, 8
    MUL_R_R r6, r0
    LOAD_R_N r0, 255
    SUB_R_R r0, r6
    MOVE_R_R r6, r0
    LOAD_R_N r0, 40
    MAX_R_R r6, r0
    LOAD_R_N r0, 4
    SUB_R_R r3, r0
    JMPT_R r4, noise_mark
    SYS SET_COLOR 90, 200, 255, r6
    SYS DRAW_RECT r3, 34, 9, 9, 1
    JMP next_mark
noise_mark:
    SYS SET_COLOR 255, 160, 60, r6
    SYS DRAW_RECT r3, 56, 9, 9, 1
next_mark:
    LOAD_R_N r0, 1
    ADD_R_R r1, r0
    JMP mark
marks_done:
    OPT_LOADSINGLEVARG_R_S r1, "pan"    ; the pan pointer
    LOAD_R_N r0, 100
    MUL_R_R r1, r0
    LOAD_R_N r0, 120
    ADD_R_R r1, r0
    SYS SET_COLOR 255, 255, 255
    SYS DRAW_LINE r1, 46, r1, 54
    SYS SET_COLOR 200, 200, 200
    SYS SET_CARET 20, 86
    SYS WRITE "music"
    SYS DRAW_RECT 70, 86, 150, 10
    OPT_LOADSINGLEVARG_R_S r1, "volume"
    LOAD_R_N r0, 148
    MUL_R_R r1, r0
    OPT_LOADSINGLEVARG_R_S r0, "playing"
    JMPT_R r0, music_on
    SYS SET_COLOR 90, 90, 90
    JMP volume_bar
music_on:
    SYS SET_COLOR 120, 220, 120
volume_bar:
    SYS DRAW_RECT 71, 87, r1, 8, 1
    SYS REDRAW_WINDOW
    RET
