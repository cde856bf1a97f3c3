// audio_driver: a stand-in program for the device tests, using the real output stream.
//   audio_driver [--without-portaudio] ...
//                                      the first option refuses PortAudio's library (the loader's
//                                      test seam), so that the plain ALSA stream plays
//   audio_driver play SOUND MUSIC MS   loops MUSIC, plays SOUND at volume 0.8 and pan -0.5, waits
//                                      MS milliseconds, closes
//   audio_driver quiet WAV             every operation once; prints what the loads report
// It prints only its own lines, so a test can tell them from library diagnostics.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/audio_portaudio.h"
#include "common/dynamic_library.h"

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--without-portaudio") == 0) {
    renv::RefuseLibraryForTesting("libportaudio.so.2");
    --argc;
    ++argv;
  }
  if (argc == 5 && strcmp(argv[1], "play") == 0) {
    AUD_Init();
    const int music = AUD_LoadMusic(1, argv[3]);
    const int sound = AUD_LoadSound(1, argv[2]);
    AUD_PlayMusic(1, 1);
    AUD_PlaySound(1, 0.8f, -0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(atoi(argv[4])));
    AUD_Close();
    printf("loaded %d %d\n", music, sound);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "quiet") == 0) {
    AUD_Init();
    printf("load sound %d\n", AUD_LoadSound(1, argv[2]));
    printf("load music %d\n", AUD_LoadMusic(1, argv[2]));
    printf("exists %d %d\n", AUD_SoundExists(1), AUD_MusicExists(1));
    AUD_PlaySound(1, 1.0f, 0.0f);
    AUD_PlayMusic(1, 1);
    AUD_SetMusicVolume(1, 0.5f);
    AUD_StopMusic(1);
    AUD_FreeSound(1);
    AUD_FreeMusic(1);
    AUD_Close();
    printf("end\n");
    return 0;
  }
  return 2;
}
