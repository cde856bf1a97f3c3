// Sound and music commands (98-109): argument conversion, defaults and id allocation over the
// audio module (audio/audio_portaudio.h), which keeps the two registries and plays.
//
// Sound ids and music ids are separate spaces of 32-bit integers. LoadSound and LoadMusic take the
// lowest free id from 1 upwards; the legacy forms take any id the program names. Nothing here
// raises an error: a missing or unsupported file, or a machine without audio, gives UNSET or 0.
#pragma once

#include <cstdint>

#include "vm/value.h"

// LoadSound(file): NUM new id, or UNSET when the file did not load.
Variable LoadSound(int32_t argc, Variable* args);
// LoadSoundLegacy(id, file): loads under id, replacing what it held; the outcome is not reported.
Variable LoadSoundLegacy(int32_t argc, Variable* args);
// FreeSound(id): stops and releases the sound.
Variable FreeSound(int32_t argc, Variable* args);
// SoundExists(id): NUM 1 or 0.
Variable SoundExists(int32_t argc, Variable* args);
// PlaySound(id, volume = 1, pan = 0): volume below 0 plays nothing; pan -1 left .. 1 right, clamped.
Variable PlaySound(int32_t argc, Variable* args);
// LoadMusic(file): prints "Load music id = N" with the id it tries; NUM id, or UNSET.
Variable LoadMusic(int32_t argc, Variable* args);
// LoadMusicLegacy(id, file): loads under id silently; the outcome is not reported.
Variable LoadMusicLegacy(int32_t argc, Variable* args);
// FreeMusic(id), MusicExists(id) (NUM 1 or 0), StopMusic(id).
Variable FreeMusic(int32_t argc, Variable* args);
Variable MusicExists(int32_t argc, Variable* args);
Variable StopMusic(int32_t argc, Variable* args);
// PlayMusic(id, loop = 0): restarts music that already plays; loops while loop's low byte is set.
Variable PlayMusic(int32_t argc, Variable* args);
// SetMusicVolume(id, volume): from the next output frame; negative volumes become 0.
Variable SetMusicVolume(int32_t argc, Variable* args);
