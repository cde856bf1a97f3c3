// Cost of one audio callback: 256 frames with all 16 instances busy. The buffer lasts
// 256 / 22050 s = 11.6 ms; the callback must stay under 2% of that (232 us). The counter
// "percent_of_buffer" reports the measured share (wall time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "audio/audio_portaudio.h"
#include "audio/mixer.h"

namespace {

constexpr unsigned long kFramesPerBuffer = 256;
constexpr double kBufferSeconds = 256.0 / 22050.0;

void BM_AudioCallback16Voices(benchmark::State& state) {
  // Sixteen looping sounds of different lengths, so that positions and wraps differ per voice.
  std::vector<std::vector<float>> samples;
  std::vector<SoundData> sounds(kInstanceCount);
  for (int v = 0; v < kInstanceCount; ++v) {
    const int frames = 5000 + 731 * v;
    std::vector<float> s(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>((i * (v + 3)) % 200) / 100.0f - 1.0f;
    samples.push_back(std::move(s));
    sounds[static_cast<size_t>(v)] = {frames, 2u * static_cast<uint32_t>(frames), 0.5f, samples.back().data()};
  }
  AUD_ResetInstances();
  for (SoundData& sound : sounds) AUD_StartInstance(&sound, 0.3f, 0.4f, 1);

  std::vector<float> out(2 * kFramesPerBuffer);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    AudioCallback(nullptr, out.data(), kFramesPerBuffer, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  AUD_ResetInstances();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0)
    state.counters["percent_of_buffer"] = 100.0 * seconds / static_cast<double>(state.iterations()) / kBufferSeconds;
}
BENCHMARK(BM_AudioCallback16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
