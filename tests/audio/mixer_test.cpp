// The registries and the mixer through the AUD_ operations, with AudioCallback called directly
// (the stream backend is the stand-in of fake_stream.cpp). Expected mixes are computed from the
// mixing rule itself: per instance data volume * channel volume * sample in single precision,
// summed in double, clipped to -1..1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "audio/audio_portaudio.h"
#include "audio/mixer.h"
#include "fake_stream.h"
#include "wav_builder.h"

namespace {

using audio_test::Samples;
using audio_test::TempDir;
using audio_test::Wav;

float S(int v) { return static_cast<float>(v) / 32767.5f; }  // a 16-bit sample as loaded

struct Gains {
  float left, right;
};

// The constant-power pan law of AUD_PlaySound.
Gains PanGains(float volume, float pan) {
  const float q = pan < -1.0f ? 0.0f : pan > 1.0f ? 1.0f : (pan + 1.0f) * 0.5f;
  const float a = q * std::numbers::pi_v<float> * 0.5f;
  return {static_cast<float>(volume * std::cos(static_cast<double>(a))),
          static_cast<float>(volume * std::sin(static_cast<double>(a)))};
}

int BusyInstances() {
  int busy = 0;
  for (const SoundInstance& i : AUD_CopyInstances()) busy += i.sound != nullptr;
  return busy;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_test::ResetFakeStream(true);
    AUD_Init();
  }
  void TearDown() override { AUD_Close(); }

  // A 22050 Hz 16-bit stereo file whose frames are (v, v) for each value.
  std::string File(const std::vector<int64_t>& values) {
    Wav wav;
    wav.channels = 2;
    std::vector<int64_t> interleaved;
    for (int64_t v : values) interleaved.insert(interleaved.end(), {v, v});
    wav.data = Samples(interleaved, 16);
    return dir_.Write("f" + std::to_string(files_++) + ".wav", wav.Build());
  }
  void LoadSound(int32_t id, const std::vector<int64_t>& values) {
    ASSERT_EQ(AUD_LoadSound(id, File(values).c_str()), 1);
  }
  void LoadMusic(int32_t id, const std::vector<int64_t>& values) {
    ASSERT_EQ(AUD_LoadMusic(id, File(values).c_str()), 1);
  }

  // frames of output; the buffer starts poisoned so that every written float is checked.
  static std::vector<float> Mix(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f);
    EXPECT_EQ(AudioCallback(nullptr, out.data(), static_cast<unsigned long>(frames), nullptr, 0, nullptr), 0);
    return out;
  }
  // The left channel of frames of output.
  static std::vector<float> MixLeft(int frames) {
    std::vector<float> out = Mix(frames), left;
    for (int i = 0; i < frames; ++i) left.push_back(out[2 * static_cast<size_t>(i)]);
    return left;
  }

  TempDir dir_;
  int files_ = 0;
};

TEST_F(MixerTest, PanIsConstantPowerAndClamped) {
  LoadSound(1, {30000});  // one frame: every play ends after one output frame
  const float s = S(30000);
  struct Case {
    float volume, pan, samePanAs;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{1, 0, 0}, {1, -1, -1}, {1, 1, 1}, {0.5f, 0.25f, 0.25f}, {1, 5, 1},
                        {1, -5, -1}, {1, nan, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    AUD_PlaySound(1, c.volume, c.pan);
    const std::vector<float> out = Mix(2);
    const Gains g = PanGains(c.volume, c.samePanAs);
    EXPECT_EQ(out[0], 1.0f * g.left * s) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], 1.0f * g.right * s) << c.volume << " " << c.pan;
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
  }
  // The law's landmarks, independently of the formula above.
  EXPECT_NEAR(PanGains(1, 0).left, 0.70710678, 1e-7);
  EXPECT_EQ(PanGains(1, 0).left, PanGains(1, 0).right);
  EXPECT_EQ(PanGains(1, -1).left, 1.0f);
  EXPECT_EQ(PanGains(1, -1).right, 0.0f);
  EXPECT_EQ(PanGains(1, 1).right, 1.0f);
  EXPECT_LT(std::fabs(PanGains(1, 1).left), 1e-7f);
}

TEST_F(MixerTest, NegativeOrNanVolumePlaysNothingAndOpensNoDevice) {
  AUD_PlaySound(1, -0.1f, 0);
  AUD_PlaySound(1, std::numeric_limits<float>::quiet_NaN(), 0);
  EXPECT_EQ(audio_test::gOpenAttempts, 0);
  AUD_PlaySound(1, 1, 0);  // a valid play of an unknown id still opens the stream
  EXPECT_EQ(audio_test::gOpenAttempts, 1);
  LoadSound(1, {1000});
  AUD_PlaySound(1, -0.1f, 0);
  EXPECT_EQ(BusyInstances(), 0);
}

TEST_F(MixerTest, VoicesSumInDoubleAndClipAtOne) {
  LoadSound(1, {1000, 30000, -30000});
  LoadSound(2, {3001, 30000, -30000});
  LoadSound(3, {5003, 0, 0});
  for (int32_t id : {1, 2, 3}) AUD_PlaySound(id, 1, -1);
  const std::vector<float> left = MixLeft(3);
  // Summed in single precision these three would round to 0.27478445 instead.
  const double sum = static_cast<double>(S(1000)) + S(3001) + S(5003);
  EXPECT_EQ(left[0], static_cast<float>(sum));
  EXPECT_NE(left[0], S(1000) + S(3001) + S(5003));
  EXPECT_EQ(left[1], 1.0f);
  EXPECT_EQ(left[2], -1.0f);
}

TEST_F(MixerTest, SeventeenthSoundIsDroppedUntilAnInstanceEnds) {
  LoadSound(1, {1000, 1000});
  for (int i = 0; i < 17; ++i) AUD_PlaySound(1, 1, -1);
  EXPECT_EQ(BusyInstances(), 16);
  double sum = 0;
  for (int i = 0; i < 16; ++i) sum += static_cast<double>(S(1000));
  EXPECT_EQ(MixLeft(1)[0], static_cast<float>(sum));
  AUD_PlaySound(1, 1, -1);  // still full
  EXPECT_EQ(BusyInstances(), 16);
  MixLeft(1);  // all 16 end here
  EXPECT_EQ(BusyInstances(), 0);
  AUD_PlaySound(1, 1, -1);
  EXPECT_EQ(BusyInstances(), 1);
  EXPECT_EQ(MixLeft(1)[0], S(1000));
}

TEST_F(MixerTest, SoundsEndAndLoopingMusicWraps) {
  LoadSound(1, {100, 200, 300});
  LoadMusic(1, {100, 200, 300});
  AUD_PlaySound(1, 1, -1);
  EXPECT_EQ(MixLeft(5), (std::vector<float>{S(100), S(200), S(300), 0, 0}));
  AUD_PlayMusic(1, 1);
  EXPECT_EQ(Mix(5)[8], S(200));  // music plays both sides at volume 1: frame 4 is the second again
  AUD_StopMusic(1);
  EXPECT_EQ(BusyInstances(), 0);
  AUD_PlayMusic(1, 256);  // only the low byte of the flag counts: this plays once
  EXPECT_EQ(Mix(5)[8], 0.0f);
  EXPECT_EQ(BusyInstances(), 0);
}

TEST_F(MixerTest, PlayingMusicAgainRestartsItInsteadOfDoubling) {
  LoadMusic(7, {100, 200, 300, 400});
  AUD_PlayMusic(7, 0);
  EXPECT_EQ(MixLeft(2), (std::vector<float>{S(100), S(200)}));
  AUD_PlayMusic(7, 1);  // restart with the new loop flag
  EXPECT_EQ(BusyInstances(), 1);
  EXPECT_EQ(MixLeft(6), (std::vector<float>{S(100), S(200), S(300), S(400), S(100), S(200)}));
}

TEST_F(MixerTest, MusicVolumeAppliesFromTheNextBufferAndClips) {
  LoadMusic(1, {9830, 9830, 19660, 19660});  // about 0.3, 0.3, 0.6, 0.6
  AUD_PlayMusic(1, 1);
  EXPECT_EQ(MixLeft(1)[0], S(9830));
  AUD_SetMusicVolume(1, 2.0f);
  const std::vector<float> left = MixLeft(3);
  EXPECT_EQ(left[0], 2.0f * 1.0f * S(9830));  // doubled
  EXPECT_EQ(left[1], 1.0f);                   // 1.2 clipped
  AUD_SetMusicVolume(1, -3.0f);
  EXPECT_EQ(MixLeft(1)[0], 0.0f);
  AUD_SetMusicVolume(1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(MixLeft(1)[0], 0.0f);
  AUD_SetMusicVolume(1, 0.5f);
  EXPECT_EQ(MixLeft(1)[0], 0.5f * 1.0f * S(19660));
}

TEST_F(MixerTest, FreeingAPlayingSoundStopsOnlyItsInstances) {
  LoadSound(1, {1000, 1000, 1000});
  LoadSound(2, {2000, 2000, 2000});
  LoadMusic(1, {4000, 4000, 4000});
  AUD_PlaySound(1, 1, -1);
  AUD_PlaySound(2, 1, -1);
  AUD_PlaySound(1, 1, -1);
  AUD_PlayMusic(1, 0);
  MixLeft(1);
  AUD_FreeSound(1);
  EXPECT_EQ(AUD_SoundExists(1), 0);
  EXPECT_EQ(AUD_MusicExists(1), 1);
  EXPECT_EQ(BusyInstances(), 2);
  EXPECT_EQ(MixLeft(1)[0], static_cast<float>(static_cast<double>(S(2000)) + static_cast<double>(S(4000))));
  AUD_FreeMusic(1);
  AUD_FreeSound(99);  // unknown ids are ignored
  EXPECT_EQ(MixLeft(1)[0], S(2000));
}

TEST_F(MixerTest, LoadingOverAnIdStopsAndReleasesTheOldData) {
  LoadSound(3, {1000, 1000, 1000});
  AUD_PlaySound(3, 1, -1);
  LoadSound(3, {5000});
  EXPECT_EQ(BusyInstances(), 0);
  EXPECT_EQ(MixLeft(1)[0], 0.0f);
  AUD_PlaySound(3, 1, -1);
  EXPECT_EQ(MixLeft(1)[0], S(5000));
  // A failed load still removes what the id held.
  EXPECT_EQ(AUD_LoadSound(3, dir_.File("missing.wav").c_str()), 0);
  EXPECT_EQ(AUD_SoundExists(3), 0);
}

TEST_F(MixerTest, SoundAndMusicIdsAreSeparate) {
  LoadMusic(1, {1000});
  EXPECT_EQ(AUD_SoundExists(1), 0);
  AUD_PlaySound(1, 1, 0);
  AUD_StopMusic(2);
  AUD_SetMusicVolume(2, 1);
  EXPECT_EQ(BusyInstances(), 0);
  LoadSound(2, {1000});
  EXPECT_EQ(AUD_MusicExists(2), 0);
  EXPECT_EQ(AUD_MusicExists(1), 1);
  EXPECT_EQ(AUD_SoundExists(2), 1);
}

TEST_F(MixerTest, NanMixIsWrittenAsSilence) {
  LoadSound(1, {0});
  LoadSound(2, {30000});
  const float inf = std::numeric_limits<float>::infinity();
  AUD_PlaySound(1, inf, -1);  // inf * 0 is NaN on both sides
  std::vector<float> out = Mix(1);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  AUD_PlaySound(2, inf, -0.5f);
  out = Mix(1);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
}

TEST_F(MixerTest, WithoutADeviceLoadsFailAndNothingPlays) {
  AUD_Close();
  audio_test::ResetFakeStream(false);
  AUD_Init();
  const std::string file = File({1000});
  EXPECT_EQ(AUD_LoadSound(1, file.c_str()), 0);
  EXPECT_EQ(AUD_LoadMusic(1, file.c_str()), 0);
  EXPECT_EQ(AUD_SoundExists(1), 0);
  AUD_PlaySound(1, 1, 0);
  AUD_PlayMusic(1, 1);
  EXPECT_EQ(BusyInstances(), 0);
  EXPECT_EQ(audio_test::gOpenAttempts, 1);  // a failed open is not retried
  EXPECT_EQ(Mix(1)[0], 0.0f);
}

TEST_F(MixerTest, ClosedModuleDoesNothing) {
  LoadSound(1, {1000, 1000});
  AUD_PlaySound(1, 1, 0);
  AUD_Close();  // releases playing data
  EXPECT_EQ(BusyInstances(), 0);
  EXPECT_EQ(Mix(1)[0], 0.0f);
  audio_test::ResetFakeStream(true);
  EXPECT_EQ(AUD_LoadSound(1, File({1000}).c_str()), 0);
  EXPECT_EQ(AUD_SoundExists(1), 0);
  AUD_PlaySound(1, 1, 0);
  AUD_PlayMusic(1, 0);
  AUD_SetMusicVolume(1, 1);
  AUD_StopMusic(1);
  AUD_FreeSound(1);
  EXPECT_EQ(audio_test::gOpenAttempts, 0);
  AUD_Init();  // TearDown closes again
}

}  // namespace
