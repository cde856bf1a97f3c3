// Audio (AUD_): WAV sounds and music, mixed in software into one stereo output stream.
//
// Everything plays from memory in one format: 22050 frames per second, two interleaved 32-bit float
// channels. LoadWav converts a file to that format once; the audio thread only adds floats.
//
// Two registries map 32-bit integer ids to loaded data: sounds and music (separate id spaces). Up to
// 16 playing instances are mixed at a time. The output device is opened by the first load, play,
// stop or volume change, never at start-up; when it cannot be opened the module stays silent for
// the rest of the run: loads report 0 and plays do nothing. No operation raises an error or prints.
//
// Threads: every AUD_ function runs on the main thread. The device's callback thread shares only
// the instance list and each SoundData's volume with it, under one lock; data is released only
// after every instance playing it has been stopped under that lock.
#pragma once

#include <cstdint>

// One loaded sound or piece of music, 22050 Hz stereo.
struct SoundData {
  int32_t frameCount;    // stereo frames; always >= 1 for data made by LoadWav
  uint32_t sampleCount;  // floats in samples, 2 * frameCount; playback ends at this position
  float volume;          // 1.0 after loading; music volume set by AUD_SetMusicVolume
  float* samples;        // owned: left, right, left, right, ...
};

// --- WAV files ---------------------------------------------------------------------------------

// Reads a RIFF/WAVE file of integer PCM (format tag 1; 1 or 2 channels; 8, 16, 24 or 32 bits; any
// sample rate above 0) and converts it to 22050 Hz stereo floats by nearest-lower frame selection.
// Null when the file cannot be opened or read, is not a regular file (a FIFO or a device is never
// opened for reading), is not such a file, is truncated, has a block align of 0, holds no frame, or
// would convert to more than kMaxSoundFrames (wav_loader.h). The file is closed before returning. The caller owns the result and releases it with FreeSoundData.
SoundData* LoadWav(const char* path);
// Frees samples, then the record. Null is ignored.
void FreeSoundData(SoundData* data);

// --- Life of the module ------------------------------------------------------------------------

// Creates the two registries and clears the instance list; touches no device.
void AUD_Init();
// Stops the output stream if it runs, then releases every loaded sound and music. Afterwards every
// operation does nothing until the next AUD_Init.
void AUD_Close();

// --- Sounds ------------------------------------------------------------------------------------

// Loads path under id, first stopping and releasing what id held (even when the new load fails).
// 1 = loaded; 0 = not initialised, no audio device, or LoadWav failed.
int AUD_LoadSound(int32_t id, const char* path);
// Stops every instance of the sound and releases it; unknown ids are ignored.
void AUD_FreeSound(int32_t id);
// 1 when a sound is loaded under id.
int AUD_SoundExists(int32_t id);
// Starts the sound in the lowest free instance with constant-power panning: pan -1 is left only,
// +1 right only, 0 about 0.7071 * volume on each side; pans beyond +-1 count as +-1 and a NaN pan
// as 0. A negative or NaN volume plays nothing; with all 16 instances busy the play is dropped.
void AUD_PlaySound(int32_t id, float volume, float pan);

// --- Music -------------------------------------------------------------------------------------

// As AUD_LoadSound, on the music registry.
int AUD_LoadMusic(int32_t id, const char* path);
void AUD_FreeMusic(int32_t id);
int AUD_MusicExists(int32_t id);
// Plays the music at full volume scaled by its music volume, looping when the low byte of loop is
// non-zero. Music that already plays restarts from its beginning (its instance is reused).
void AUD_PlayMusic(int32_t id, int32_t loop);
// Stops the lowest-numbered instance playing the music.
void AUD_StopMusic(int32_t id);
// Sets the music's volume from the next output frame on, also while it plays. Negative and NaN
// volumes become 0; values above 1 amplify (the mix is clipped at +-1).
void AUD_SetMusicVolume(int32_t id, float volume);
