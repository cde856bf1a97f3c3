// The mixer: 16 playing instances and the audio callback that adds them up. Internal to audio/.
//
// The instance list and the volume of every SoundData are shared between the main thread (the
// functions below) and the device's callback thread (AudioCallback), always under one lock. The
// callback holds it for a whole buffer and allocates nothing. A SoundData may be released only after
// AUD_StopInstancesOf returned for it.
#pragma once

#include <array>
#include <cstdint>

#include "audio/audio_portaudio.h"

// One playing sound or piece of music; free when sound is null.
struct SoundInstance {
  SoundData* sound;    // what plays, or null
  uint32_t position;   // index into sound->samples of the next frame's left sample
  float leftVolume;    // gain of the left channel
  float rightVolume;   // gain of the right channel
  uint8_t loop;        // non-zero: restart at 0 at the end; zero: free the instance at the end
};

constexpr int kInstanceCount = 16;

// The stream callback, with PortAudio's callback signature (the time-info type is only declared
// here so that the mixer builds and tests without PortAudio). Mixes frameCount interleaved stereo
// float frames into output, advancing every instance; returns 0 (continue).
struct PaStreamCallbackTimeInfo;
int AudioCallback(const void* input, void* output, unsigned long frameCount,
                  const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags, void* userData);

// --- Main-thread side; each call takes the lock once -----------------------------------------

// Frees all 16 instances.
void AUD_ResetInstances();
// Starts data at position 0 in the lowest free instance; false when all 16 are busy.
bool AUD_StartInstance(SoundData* data, float leftVolume, float rightVolume, uint8_t loop);
// Restarts the lowest instance playing data (position 0, new loop flag, volumes kept), or starts it
// in the lowest free instance at volume 1 on both sides; nothing when neither exists.
void AUD_RestartOrStartMusic(SoundData* data, uint8_t loop);
// Frees the lowest instance playing data.
void AUD_StopFirstInstanceOf(SoundData* data);
// Frees every instance playing data; afterwards the callback no longer reads it.
void AUD_StopInstancesOf(SoundData* data);
// Sets data->volume under the lock.
void AUD_SetDataVolume(SoundData* data, float volume);
// A consistent copy of the instance list (for tests and diagnostics).
std::array<SoundInstance, kInstanceCount> AUD_CopyInstances();
