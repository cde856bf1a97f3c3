// The main thread loads, plays, frees and changes volumes while another thread runs the callback
// as the device would. Run under ThreadSanitizer (build-*-tsan) to check the locking; under any
// build it checks that the output stays a valid mix throughout.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_portaudio.h"
#include "audio/mixer.h"
#include "fake_stream.h"
#include "wav_builder.h"

namespace {

using audio_test::Samples;
using audio_test::TempDir;
using audio_test::Wav;

TEST(MixerConcurrency, MainThreadChangesWhileTheCallbackMixes) {
  TempDir dir;
  std::vector<std::string> files;
  for (int n = 1; n <= 3; ++n) {
    Wav wav;
    wav.channels = 2;
    std::vector<int64_t> values;
    for (int i = 0; i < 300 * n; ++i) values.push_back((i * 97 * n) % 60000 - 30000);
    wav.data = Samples(values, 16);
    files.push_back(dir.Write("s" + std::to_string(n) + ".wav", wav.Build()));
  }

  audio_test::ResetFakeStream(true);
  AUD_Init();
  std::atomic<bool> stop{false};
  std::atomic<long> buffers{0};
  std::atomic<bool> valid{true};
  std::thread device([&] {
    std::vector<float> out(512);
    while (!stop.load()) {
      AudioCallback(nullptr, out.data(), 256, nullptr, 0, nullptr);
      for (float x : out)
        if (!(x >= -1.0f && x <= 1.0f)) valid = false;
      ++buffers;
    }
  });

  // Keep mutating until the device thread has mixed plenty of buffers in between.
  for (int round = 0; round < 400 || buffers.load() < 200; ++round) {
    const int32_t id = round % 4;
    const char* file = files[static_cast<size_t>(round % 3)].c_str();
    switch (round % 7) {
      case 0: AUD_LoadSound(id, file); break;
      case 1: AUD_LoadMusic(id, file); break;
      case 2: AUD_PlayMusic(id, round & 1); break;
      case 3: AUD_SetMusicVolume(id, static_cast<float>(round % 5) * 0.6f); break;
      case 4: AUD_FreeSound(id); break;
      case 5: AUD_StopMusic(id); break;
      default: AUD_FreeMusic(id); break;
    }
    for (int p = 0; p < 3; ++p) AUD_PlaySound((id + p) % 4, 0.9f, static_cast<float>(p - 1));
    if (round > 100000) break;  // a stalled device thread must not hang the test
  }
  stop = true;
  device.join();
  AUD_Close();
  EXPECT_TRUE(valid.load());
  EXPECT_GE(buffers.load(), 200);
}

}  // namespace
