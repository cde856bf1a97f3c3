// A compiled program using the sound and music commands (programs/sound_commands.asm, with its
// expected output beside it), assembled and run by renv on a captured device and on none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "device_run.h"
#include "wav_builder.h"

namespace {

using audio_test::Samples;
using audio_test::TempDir;
using audio_test::Wav;

constexpr int kToneFrames = 2000;

// Odd frames are positive and even ones negative, with magnitudes from 1000 to 20999, so each
// value fits 16 bits and none is zero: frame 0 is -1000, frame 1 is 1131. A nonzero first frame
// lets the capture test find where the tone starts.
int64_t ToneValue(int i) { return (1000 + (i * 131) % 20000) * (i % 2 ? 1 : -1); }

// Writes tone.wav and assembles the program into DIR/program.
void Prepare(const TempDir& dir) {
  Wav tone;
  std::vector<int64_t> values;
  for (int i = 0; i < kToneFrames; ++i) values.push_back(ToneValue(i));
  // The other fields keep their defaults, so the file is mono, 16-bit, 22050 Hz.
  tone.data = Samples(values, 16);
  dir.Write("tone.wav", tone.Build());
  const std::string assemble = "'" RENV_ASM "' '" RENV_AUDIO_PROGRAMS "/sound_commands.asm' -o '" + dir.File("program") +
                               "' --stub '" RENV_RUNNER "'";
  ASSERT_EQ(std::system(assemble.c_str()), 0) << assemble;
}

TEST(AudioProgram, SoundCommandsOnADevicePlayTheToneAtDefaultVolumeAndPan) {
  TempDir dir;
  Prepare(dir);
  const std::string capture = dir.File("capture.raw");
  const audio_test::ProcessRun run =
      audio_test::RunWithAlsaConfig(dir, audio_test::CaptureConfig(RENV_AUDIO_PACER, capture), "./program");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, audio_test::ReadFile(RENV_AUDIO_PROGRAMS "/sound_commands.out"));
  EXPECT_EQ(run.err, "");

  const std::string bytes = audio_test::ReadFile(capture);
  // The division drops a partial float at the end of the capture.
  std::vector<float> captured(bytes.size() / sizeof(float));
  memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
  const size_t frames = captured.size() / 2;
  // Silence may come before the tone, so its first nonzero left sample marks frame 0. An all-zero
  // capture leaves start equal to frames and fails the length check below.
  size_t start = 0;
  while (start < frames && captured[2 * start] == 0.0f) ++start;
  ASSERT_LE(start + kToneFrames, frames) << "the tone was not captured whole";
  // Volume 1, pan 0: the gain cos(pi/4) in single precision on both sides.
  const float angle = 0.5f * std::numbers::pi_v<float> * 0.5f;
  // The comparisons below are exact, so the cosine is taken in double and then rounded to float; a
  // different rounding could change the last bit.
  const auto gain = static_cast<float>(1.0f * std::cos(static_cast<double>(angle)));
  EXPECT_NEAR(gain, 0.70710678, 1e-7);
  for (size_t t = 0; t < frames; ++t) {
    const bool inTone = t >= start && t < start + kToneFrames;
    // The first tone frame is -1000 / 32767.5 * 0.7071, about -0.0216. Frames after the tone must
    // be exactly zero, so a repeat or a trailing click fails too.
    const float expected = inTone ? 1.0f * gain * (static_cast<float>(ToneValue(static_cast<int>(t - start))) / 32767.5f) : 0.0f;
    ASSERT_EQ(captured[2 * t], expected) << "frame " << t;
    ASSERT_EQ(captured[2 * t + 1], expected) << "frame " << t;
  }
}

TEST(AudioProgram, SoundCommandsWithoutADeviceRunSilently) {
  TempDir dir;
  Prepare(dir);
  const audio_test::ProcessRun run = audio_test::RunWithAlsaConfig(dir, audio_test::kNoCardConfig, "./program");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, audio_test::ReadFile(RENV_AUDIO_PROGRAMS "/sound_commands_nodevice.out"));
  EXPECT_EQ(run.err, "");
}

}  // namespace
