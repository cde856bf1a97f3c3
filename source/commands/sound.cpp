// Sound and music commands: arguments in, AUD_ calls out.
#include "commands/sound.h"

#include <cstdio>
#include <limits>

#include "audio/audio_portaudio.h"
#include "commands/command_args.h"

namespace {

// Sounds and music have no id limit of their own: the last id is handed out even when taken.
constexpr int32_t kLastId = std::numeric_limits<int32_t>::max();

}  // namespace

// The id is only a candidate until the load succeeds: with sounds 1 and 2 present, 3 is tried, and
// a failed load returns UNSET instead of 3.
Variable LoadSound(int32_t, Variable* args) {
  const int32_t id = LowestFreeId(kLastId, AUD_SoundExists, kLastId);
  return AUD_LoadSound(id, TextArg(&args[0])) ? NumberResult(id) : UnsetResult();
}

Variable LoadSoundLegacy(int32_t, Variable* args) {
  const int32_t id = IntArg(&args[0]);
  // The load's result is dropped, so success and failure both return UNSET.
  AUD_LoadSound(id, TextArg(&args[1]));
  return UnsetResult();
}

Variable FreeSound(int32_t, Variable* args) {
  AUD_FreeSound(IntArg(&args[0]));
  return UnsetResult();
}

Variable SoundExists(int32_t, Variable* args) { return NumberResult(AUD_SoundExists(IntArg(&args[0]))); }

Variable PlaySound(int32_t argc, Variable* args) {
  const int32_t id = IntArg(&args[0]);
  // argc is checked before each optional argument is read; PlaySound(3, 0.5) plays at volume 0.5
  // with pan 0.
  const float volume = argc > 1 ? FloatArg(&args[1]) : 1.0f;
  const float pan = argc > 2 ? FloatArg(&args[2]) : 0.0f;
  AUD_PlaySound(id, volume, pan);
  return UnsetResult();
}

Variable LoadMusic(int32_t, Variable* args) {
  // Probes the music registry alone, so music can get id 1 while a sound 1 exists.
  const int32_t id = LowestFreeId(kLastId, AUD_MusicExists, kLastId);
  // Printed and flushed before the load, so the line appears even when the load then fails.
  std::printf("Load music id = %d\n", id);
  std::fflush(stdout);
  return AUD_LoadMusic(id, TextArg(&args[0])) ? NumberResult(id) : UnsetResult();
}

Variable LoadMusicLegacy(int32_t, Variable* args) {
  const int32_t id = IntArg(&args[0]);
  AUD_LoadMusic(id, TextArg(&args[1]));
  return UnsetResult();
}

Variable FreeMusic(int32_t, Variable* args) {
  AUD_FreeMusic(IntArg(&args[0]));
  return UnsetResult();
}

Variable MusicExists(int32_t, Variable* args) { return NumberResult(AUD_MusicExists(IntArg(&args[0]))); }

Variable PlayMusic(int32_t argc, Variable* args) {
  const int32_t id = IntArg(&args[0]);
  // The loop value is passed on whole: 256 has a zero low byte, so it does not loop.
  AUD_PlayMusic(id, argc > 1 ? IntArg(&args[1]) : 0);
  return UnsetResult();
}

Variable StopMusic(int32_t, Variable* args) {
  AUD_StopMusic(IntArg(&args[0]));
  return UnsetResult();
}

Variable SetMusicVolume(int32_t, Variable* args) {
  // A separate statement fixes the order, id before volume; C++ leaves the order of arguments
  // within one call open.
  const int32_t id = IntArg(&args[0]);
  AUD_SetMusicVolume(id, FloatArg(&args[1]));
  return UnsetResult();
}
