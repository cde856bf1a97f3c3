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

// The longest sound LoadWav makes, counted after the conversion to 22050 Hz: 2^25 frames, 25 min
// 21.7 s, whose stereo floats take 256 MiB -- the memory of the largest image CreateImage allows,
// and room for any piece of music. A longer file is refused before a sample is converted; a low
// sample rate counts for what it becomes (a 10 KB file at 1 Hz would be 220 million frames).
constexpr int32_t kMaxSoundFrames = 1 << 25;

// LoadWav on an open stream, positioned at the "RIFF" tag; the stream stays open. Converted data
// longer than maxFrames (at most kMaxSoundFrames) is refused; the fuzzer passes a smaller limit.
SoundData* LoadWavStream(FILE* stream, int32_t maxFrames);
