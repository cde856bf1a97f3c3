// A machine without ALSA's library: programs run silently, every sound and music load gives 0, and
// one line on standard error says why. Without PortAudio's alone the plain ALSA stream takes over
// and nothing is said. The libraries are refused through the loader's test seam; each case runs in
// a child process, since they are opened once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "audio/audio_portaudio.h"
#include "common/dynamic_library.h"
#include "wav_builder.h"

namespace {

// Exit status: the number of successful loads (and exists answers) when nothing else went wrong.
[[noreturn]] void RunWithout(const char* soname, const std::string& wav) {
  renv::RefuseLibraryForTesting(soname);
  AUD_Init();
  int loaded = AUD_LoadSound(1, wav.c_str()) + AUD_LoadMusic(1, wav.c_str()) + AUD_SoundExists(1);
  AUD_PlaySound(1, 1.0f, 0.0f);
  AUD_PlayMusic(1, 1);
  AUD_SetMusicVolume(1, 0.5f);
  loaded += AUD_LoadSound(2, wav.c_str());  // a failure is kept, not retried with a new line
  AUD_Close();
  std::exit(loaded);
}

TEST(MissingAudioLibrary, SilentRunLoadsGiveZeroOneLineOnStderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  audio_test::TempDir dir;
  audio_test::Wav wav;
  wav.data = audio_test::Samples({0, 1000, -1000, 0}, 16);
  const std::string path = dir.Write("beep.wav", wav.Build());
  // ALSA's library missing: nothing plays whether PortAudio is there or not.
  EXPECT_EXIT(RunWithout("libasound.so.2", path), testing::ExitedWithCode(0),
              "^renv: libasound.so.2: refused for testing; no sound: sound and music loads give 0\n$");
}

TEST(MissingAudioLibrary, WithoutPortAudioTheAlsaStreamPlaysAndNothingIsSaid) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  audio_test::TempDir dir;
  audio_test::Wav wav;
  wav.data = audio_test::Samples({0, 1000, -1000, 0}, 16);
  const std::string path = dir.Write("beep.wav", wav.Build());
  // A default device that swallows everything, so that the stream opens on any machine.
  const std::string config = dir.File("asound.conf");
  std::ofstream(config) << "pcm.!default { type null }\n";
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  EXPECT_EXIT(RunWithout("libportaudio.so.2", path), testing::ExitedWithCode(4), "^$");
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
