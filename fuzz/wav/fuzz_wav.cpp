// Fuzzes the WAV loader on arbitrary bytes: any input must load or be refused without touching
// memory it does not own. A loaded sound must keep its invariants (whole frames, at least one).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/audio_portaudio.h"
#include "audio/wav_loader.h"
#include "../stall_timeout.h"

// Headers may legitimately ask for 22050 output frames per input frame (a 1 Hz rate); the cap
// keeps such inputs from turning the run into an out-of-memory report.
constexpr int32_t kMaxFuzzFrames = 1 << 22;

// Every input takes milliseconds; one still running after 20 s is a stall, reported as a finding.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  renv::fuzz::AddDefaultTimeout(argc, argv, "-timeout=20");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!stream) return 0;
  SoundData* sound = LoadWavStream(stream, kMaxFuzzFrames);
  fclose(stream);
  if (sound) {
    if (sound->frameCount < 1 || sound->sampleCount != 2u * static_cast<uint32_t>(sound->frameCount)) abort();
    volatile float sum = 0;
    for (uint32_t i = 0; i < sound->sampleCount; ++i) sum = sum + sound->samples[i];
    FreeSoundData(sound);
  }
  return 0;
}
