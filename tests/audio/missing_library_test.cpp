// A machine without ALSA's or PortAudio's library: programs run silently, every sound and music
// load gives 0, and one line on standard error says why. The libraries are refused through the
// loader's test seam; each case runs in a child process, since they are opened once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/audio_portaudio.h"
#include "common/dynamic_library.h"
#include "wav_builder.h"

namespace {

// Exit status 0 when every load failed and nothing else went wrong.
[[noreturn]] void RunWithout(const char* soname, const std::string& wav) {
  renv::RefuseLibraryForTesting(soname);
  AUD_Init();
  int loaded = AUD_LoadSound(1, wav.c_str()) + AUD_LoadMusic(1, wav.c_str()) + AUD_SoundExists(1);
  AUD_PlaySound(1, 1.0f, 0.0f);
  AUD_PlayMusic(1, 1);
  AUD_SetMusicVolume(1, 0.5f);
  loaded += AUD_LoadSound(2, wav.c_str());  // the failure is kept, not retried with a new line
  AUD_Close();
  std::exit(loaded == 0 ? 0 : 1);
}

TEST(MissingAudioLibrary, SilentRunLoadsGiveZeroOneLineOnStderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  audio_test::TempDir dir;
  audio_test::Wav wav;
  wav.data = audio_test::Samples({0, 1000, -1000, 0}, 16);
  const std::string path = dir.Write("beep.wav", wav.Build());
  for (const char* soname : {"libasound.so.2", "libportaudio.so.2"}) {
    const std::string line = std::string("^renv: ") + soname +
                             ": refused for testing; no sound: sound and music loads give 0\n$";
    EXPECT_EXIT(RunWithout(soname, path), testing::ExitedWithCode(0), line) << soname;
  }
}

}  // namespace
