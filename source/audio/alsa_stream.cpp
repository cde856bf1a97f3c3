// The output stream on ALSA alone, for machines without PortAudio; see stream_backends.h.
//
// ALSA's "default" PCM in non-blocking mode, interleaved float stereo at exactly 22050 frames per
// second (the default device's plug layer converts when the card cannot), periods of 256 frames
// and a buffer of four of them. A thread of renv's calls AudioCallback for 256 frames at a time
// and writes them, waiting for room at most kWaitMs at a time, so that it sees a stop request soon
// even when the device stalls. Underruns are recovered; a device that cannot recover ends the
// thread and leaves the program silent.
#include <atomic>
#include <thread>

#include "audio/alsa_library.h"
#include "audio/mixer.h"
#include "audio/stream_backends.h"

namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kSampleRate = 22050;
constexpr snd_pcm_uframes_t kFramesPerBuffer = 256;
constexpr snd_pcm_uframes_t kPeriodsPerDeviceBuffer = 4;
constexpr int kWaitMs = 50;

snd_pcm_t* sPcm = nullptr;
std::thread sWriter;
std::atomic<bool> sStopping{false};

bool Configure(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* hw = nullptr;
  if (gAlsa.hw_params_malloc(&hw) < 0) return false;
  snd_pcm_uframes_t period = kFramesPerBuffer;
  snd_pcm_uframes_t buffer = kFramesPerBuffer * kPeriodsPerDeviceBuffer;
  int dir = 0;
  const bool hwOk = gAlsa.hw_params_any(pcm, hw) >= 0 &&
                    gAlsa.hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                    gAlsa.hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT) >= 0 &&
                    gAlsa.hw_params_set_channels(pcm, hw, kChannels) >= 0 &&
                    gAlsa.hw_params_set_rate(pcm, hw, kSampleRate, 0) >= 0 &&
                    gAlsa.hw_params_set_period_size_near(pcm, hw, &period, &dir) >= 0 &&
                    gAlsa.hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0 &&
                    gAlsa.hw_params(pcm, hw) >= 0;
  gAlsa.hw_params_free(hw);
  if (!hwOk) return false;
  // Playback starts once the device buffer is full, not on the first period: a first period
  // alone would underrun at once.
  snd_pcm_sw_params_t* sw = nullptr;
  if (gAlsa.sw_params_malloc(&sw) < 0) return false;
  const bool swOk = gAlsa.sw_params_current(pcm, sw) >= 0 &&
                    gAlsa.sw_params_set_start_threshold(pcm, sw, buffer) >= 0 &&
                    gAlsa.sw_params(pcm, sw) >= 0;
  gAlsa.sw_params_free(sw);
  return swOk && gAlsa.pcm_prepare(pcm) >= 0;
}

void WriteLoop() {
  float samples[kFramesPerBuffer * kChannels];
  while (!sStopping.load(std::memory_order_acquire)) {
    AudioCallback(nullptr, samples, kFramesPerBuffer, nullptr, 0, nullptr);
    const float* next = samples;
    snd_pcm_uframes_t left = kFramesPerBuffer;
    while (left > 0 && !sStopping.load(std::memory_order_acquire)) {
      snd_pcm_sframes_t written = gAlsa.pcm_writei(sPcm, next, left);
      if (written == -EAGAIN) {
        gAlsa.pcm_wait(sPcm, kWaitMs);
        continue;
      }
      if (written < 0) {
        if (gAlsa.pcm_recover(sPcm, static_cast<int>(written), 1) < 0) return;
        continue;
      }
      next += static_cast<snd_pcm_uframes_t>(written) * kChannels;
      left -= static_cast<snd_pcm_uframes_t>(written);
    }
  }
}

}  // namespace

StreamOpen AUD_AlsaStreamStart() {
  if (!AUD_OpenAlsa()) return StreamOpen::kNoLibrary;
  snd_pcm_t* pcm = nullptr;
  if (gAlsa.pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return StreamOpen::kNoDevice;
  if (!Configure(pcm)) {
    gAlsa.pcm_close(pcm);
    return StreamOpen::kNoDevice;
  }
  sPcm = pcm;
  sStopping.store(false, std::memory_order_release);
  sWriter = std::thread(WriteLoop);
  return StreamOpen::kRunning;
}

void AUD_AlsaStreamStop() {
  if (!sPcm) return;
  sStopping.store(true, std::memory_order_release);
  if (sWriter.joinable()) sWriter.join();
  // What is still queued is dropped, as an aborted stream drops it.
  gAlsa.pcm_drop(sPcm);
  gAlsa.pcm_close(sPcm);
  sPcm = nullptr;
}
