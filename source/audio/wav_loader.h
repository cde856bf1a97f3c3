// The WAV reader's stream-level pieces, for LoadWav, its tests and its fuzz target.
//
// The five integer readers read least-significant byte first, the byte order of WAV files, despite
// their historic "BE" names. Each returns 1 and stores the value in *out (when out is non-null) after
// a full read, or returns 0 and leaves *out untouched after a short one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "audio/audio_portaudio.h"

int ReadBE16(FILE* stream, int32_t* out);   // unsigned 16-bit
int ReadBE16s(FILE* stream, int32_t* out);  // sign-extended from 16 bits
int ReadBE24s(FILE* stream, int32_t* out);  // sign-extended from 24 bits
int ReadBE32(FILE* stream, int32_t* out);   // 32 bits; *out holds the unsigned value's bit pattern
int ReadBE32s(FILE* stream, int32_t* out);  // signed 32-bit

// The most frames a SoundData can hold: sampleCount = 2 * frameCount must fit its 32 bits.
constexpr int32_t kMaxSoundFrames = INT32_MAX;

// LoadWav on an open stream, positioned at the "RIFF" tag; the stream stays open. Converted data
// longer than maxFrames (at most kMaxSoundFrames) is refused: a fuzzer passes a small limit, since a
// header claiming a sample rate of 1 Hz legitimately asks for 22050 output frames per input frame.
SoundData* LoadWavStream(FILE* stream, int32_t maxFrames);
