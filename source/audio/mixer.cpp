// The 16-voice mixer. Every output frame is the sum, over instances 0 to 15, of
//   data volume * channel volume * sample
// with each product in single precision (all three are floats) and the sum in double, clipped to
// -1..1. A NaN sum (an infinite volume times a zero sample) is written as 0: the device's format
// converters have no defined result for NaN.
#include <cassert>
#include <mutex>

#include "audio/mixer.h"

namespace {

std::mutex sSoundInstanceLock;
std::array<SoundInstance, kInstanceCount> sPlayingSounds{};

float Clip(double x) {
  if (x > 1.0) return 1.0f;
  if (x < -1.0) return -1.0f;
  return x == x ? static_cast<float>(x) : 0.0f;
}

}  // namespace

int AudioCallback(const void* /*input*/, void* output, unsigned long frameCount,
                  const PaStreamCallbackTimeInfo* /*timeInfo*/, unsigned long /*statusFlags*/,
                  void* /*userData*/) {
  auto* out = static_cast<float*>(output);
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  for (unsigned long frame = 0; frame < frameCount; ++frame) {
    double left = 0.0;
    double right = 0.0;
    for (SoundInstance& instance : sPlayingSounds) {
      const SoundData* data = instance.sound;
      if (!data) continue;
      uint32_t p = instance.position;
      left += data->volume * instance.leftVolume * data->samples[p];
      right += data->volume * instance.rightVolume * data->samples[p + 1];
      p += 2;
      if (p >= data->sampleCount) {
        if (instance.loop) {
          p = 0;
        } else {
          instance.sound = nullptr;
        }
      }
      instance.position = p;
    }
    out[2 * frame] = Clip(left);
    out[2 * frame + 1] = Clip(right);
  }
  return 0;
}

void AUD_ResetInstances() {
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  sPlayingSounds = {};
}

bool AUD_StartInstance(SoundData* data, float leftVolume, float rightVolume, uint8_t loop) {
  // The callback reads a whole frame before it checks for the end.
  assert(data->sampleCount >= 2 && data->sampleCount % 2 == 0);
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  for (SoundInstance& instance : sPlayingSounds) {
    if (instance.sound) continue;
    instance = {data, 0, leftVolume, rightVolume, loop};
    return true;
  }
  return false;
}

void AUD_RestartOrStartMusic(SoundData* data, uint8_t loop) {
  assert(data->sampleCount >= 2 && data->sampleCount % 2 == 0);
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  for (SoundInstance& instance : sPlayingSounds) {
    if (instance.sound != data) continue;
    instance.position = 0;
    instance.loop = loop;
    return;
  }
  for (SoundInstance& instance : sPlayingSounds) {
    if (instance.sound) continue;
    instance = {data, 0, 1.0f, 1.0f, loop};
    return;
  }
}

void AUD_StopFirstInstanceOf(SoundData* data) {
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  for (SoundInstance& instance : sPlayingSounds) {
    if (instance.sound != data) continue;
    instance.sound = nullptr;
    return;
  }
}

void AUD_StopInstancesOf(SoundData* data) {
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  for (SoundInstance& instance : sPlayingSounds)
    if (instance.sound == data) instance.sound = nullptr;
}

void AUD_SetDataVolume(SoundData* data, float volume) {
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  data->volume = volume;
}

std::array<SoundInstance, kInstanceCount> AUD_CopyInstances() {
  std::lock_guard<std::mutex> lock(sSoundInstanceLock);
  return sPlayingSounds;
}
