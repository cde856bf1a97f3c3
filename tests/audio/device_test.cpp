// The audio module on its real output streams: PortAudio's, and the plain ALSA stream that plays
// where PortAudio's library is missing (audio_driver refuses it through the loader's test seam).
// Each test writes its own ALSA configuration and runs audio_driver (a stand-in program) with
// ALSA_CONFIG_PATH pointing at it:
//   - a "file" device with an inline null slave, piped into audio_pacer at 22050 frames per
//     second, so the float samples the stream produced land in a capture file;
//   - no device at all, where the program must run on silently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "device_run.h"
#include "wav_builder.h"

namespace {

using audio_test::Samples;
using audio_test::TempDir;
using audio_test::Wav;

// The stream under test: PortAudio's, or ALSA's alone.
class AudioDevice : public testing::TestWithParam<bool> {
 protected:
  audio_test::ProcessRun RunDriver(const TempDir& dir, const std::string& alsaConfig, const std::string& args) {
    const std::string option = GetParam() ? "--without-portaudio " : "";
    return audio_test::RunWithAlsaConfig(dir, alsaConfig, "'" RENV_AUDIO_DRIVER "' " + option + args);
  }
};

// Integer pattern for a 16-bit stereo piece: never 0 in the first frame, both channels distinct.
std::vector<int64_t> MusicValues(int frames) {
  std::vector<int64_t> v;
  for (int i = 0; i < frames; ++i) {
    v.push_back(2000 + (i * 37) % 9000);
    v.push_back(-3000 - (i * 53) % 7000);
  }
  return v;
}

TEST_P(AudioDevice, CapturedStreamIsTheMixOfLoopingMusicAndAPannedSound) {
  TempDir dir;
  constexpr int kMusicFrames = 4410;  // 0.2 s at 22050 Hz, looped
  Wav music;
  music.channels = 2;
  music.data = Samples(MusicValues(kMusicFrames), 16);
  const std::string musicFile = dir.Write("music.wav", music.Build());
  // The sound is 8-bit mono at 11025 Hz: each of its frames plays twice.
  constexpr int kSoundInputFrames = 1500;
  Wav sound;
  sound.bits = 8;
  sound.sampleRate = 11025;
  for (int i = 0; i < kSoundInputFrames; ++i) sound.data.push_back(static_cast<uint8_t>((i * 7) % 256));
  const std::string soundFile = dir.Write("sound.wav", sound.Build());

  const std::string capture = dir.File("capture.raw");
  const std::string config = audio_test::CaptureConfig(RENV_AUDIO_PACER, capture);
  const audio_test::ProcessRun run = RunDriver(dir, config, "play '" + soundFile + "' '" + musicFile + "' 1500");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "loaded 1 1\n");
  EXPECT_EQ(run.err, "");

  const std::string bytes = audio_test::ReadFile(capture);
  std::vector<float> captured(bytes.size() / sizeof(float));
  memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
  const size_t frames = captured.size() / 2;
  size_t start = 0;  // the leading silence the stream primes, then the first mixed frame
  while (start < frames && captured[2 * start] == 0.0f) ++start;
  // A stream may prime the device buffer with silence and an abort drops what is still queued, so
  // the capture is shorter than the time played; two loops of the music are plenty.
  ASSERT_LT(start + 2 * kMusicFrames, frames) << "too little mixed audio was captured";

  // The rules: music on instance 0 at gain 1 on both sides; the sound on instance 1 with the
  // constant-power gains of pan -0.5; products in single precision, sums in double, clipping.
  const float angle = 0.25f * std::numbers::pi_v<float> * 0.5f;
  const auto soundLeft = static_cast<float>(0.8f * std::cos(static_cast<double>(angle)));
  const auto soundRight = static_cast<float>(0.8f * std::sin(static_cast<double>(angle)));
  const std::vector<int64_t> musicValues = MusicValues(kMusicFrames);
  auto expected = [&](size_t t, size_t soundStart, int channel) {
    const size_t m = (t - start) % kMusicFrames;
    double mix = 1.0f * 1.0f * (static_cast<float>(musicValues[2 * m + static_cast<size_t>(channel)]) / 32767.5f);
    if (t >= soundStart && t < soundStart + 2 * kSoundInputFrames) {
      const int b = (static_cast<int>(t - soundStart) / 2 * 7) % 256;
      const float s = (static_cast<float>(b) - 127.5f) / 127.5f;
      mix += 1.0f * (channel == 0 ? soundLeft : soundRight) * s;
    }
    return mix > 1.0 ? 1.0f : mix < -1.0 ? -1.0f : static_cast<float>(mix);
  };
  // The sound started at some buffer boundary (256 frames) at or after the music: find it.
  long matchedAt = -1;
  for (size_t soundStart = start; soundStart < frames && matchedAt < 0; soundStart += 256) {
    bool all = true;
    for (size_t t = start; t < frames && all; ++t)
      all = captured[2 * t] == expected(t, soundStart, 0) && captured[2 * t + 1] == expected(t, soundStart, 1);
    if (all) matchedAt = static_cast<long>(soundStart);
  }
  ASSERT_GE(matchedAt, 0) << "the capture matches no mix of the music and the sound";
  EXPECT_LE(static_cast<size_t>(matchedAt) + 2 * kSoundInputFrames, frames) << "the sound was cut off";
  for (size_t t = 0; t < start; ++t) ASSERT_EQ(captured[2 * t + 1], 0.0f) << t;
}

TEST_P(AudioDevice, WithoutADeviceTheProgramRunsSilently) {
  TempDir dir;
  Wav wav;
  wav.data = Samples({1, 2, 3}, 16);
  const std::string file = dir.Write("s.wav", wav.Build());
  // A missing card, and a configuration that knows no device at all.
  for (const char* config : {audio_test::kNoCardConfig, ""}) {
    const audio_test::ProcessRun run = RunDriver(dir, config, "quiet '" + file + "'");
    EXPECT_EQ(run.status, 0) << config;
    EXPECT_EQ(run.out, "load sound 0\nload music 0\nexists 0 0\nend\n") << config;
    EXPECT_EQ(run.err, "") << config;
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, AudioDevice, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "Alsa" : "PortAudio";
                         });

}  // namespace
