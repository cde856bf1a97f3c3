// The AUD_ operations: two registries of loaded data (sounds, music; integer id -> SoundData) and
// the plays, stops and volume changes that drive the mixer. Main thread only.
//
// The registries are touched by this thread alone; only instances and data volumes are shared with
// the callback (mixer.h). Data leaves a registry in one order: stop its instances under the lock,
// then release it, so the callback never reads released samples.
#include <cmath>
#include <numbers>

#include "audio/audio_portaudio.h"
#include "audio/audio_stream.h"
#include "audio/mixer.h"
#include "hash_table/hash_table.h"

namespace {

// What a run has loaded, in one record: AUD_Init starts it and AUD_Close frees the registries and
// puts it back, so nothing loaded reaches the next run in the same process. The playing instances
// are the mixer's (shared with the callback under its lock) and are cleared at the same two points.
struct State {
  int initialized = 0;
  HashTable* sounds = nullptr;
  HashTable* music = nullptr;
};

State sState;

constexpr uint32_t kRegistryBuckets = 8;

void FreeEntryData(void* data) { FreeSoundData(static_cast<SoundData*>(data)); }

SoundData* Find(const HashTable* registry, int32_t id) {
  return static_cast<SoundData*>(HT_Get(registry, nullptr, id));
}

void Release(HashTable* registry, int32_t id) {
  SoundData* data = Find(registry, id);
  if (!data) return;
  AUD_StopInstancesOf(data);
  HT_Delete(registry, nullptr, id, FreeEntryData);
}

int Load(HashTable* registry, int32_t id, const char* path) {
  if (!sState.initialized || !AUD_StreamStart()) return 0;
  Release(registry, id);  // the old data goes even when the new load fails
  SoundData* data = LoadWav(path);
  if (!data) return 0;
  HT_Add(registry, nullptr, id, data);
  return 1;
}

// The music operations share their preamble: initialised, stream running, id known.
SoundData* MusicFor(int32_t id) {
  if (!sState.initialized || !AUD_StreamStart()) return nullptr;
  return Find(sState.music, id);
}

}  // namespace

void AUD_Init() {
  // The instance lock is a static std::mutex: it exists before this call and cannot fail to.
  if (sState.initialized) return;  // one life per run; a second call keeps the loaded data
  AUD_ResetInstances();
  sState.sounds = HT_Create(kRegistryBuckets);
  sState.music = HT_Create(kRegistryBuckets);
  sState.initialized = 1;
}

void AUD_Close() {
  if (!sState.initialized) return;
  AUD_StreamStop();  // the callback is not called after this
  AUD_ResetInstances();
  HT_Free(sState.sounds, FreeEntryData);
  HT_Free(sState.music, FreeEntryData);
  sState = State{};
}

int AUD_LoadSound(int32_t id, const char* path) {
  return sState.initialized ? Load(sState.sounds, id, path) : 0;
}
int AUD_LoadMusic(int32_t id, const char* path) {
  return sState.initialized ? Load(sState.music, id, path) : 0;
}

void AUD_FreeSound(int32_t id) {
  if (sState.initialized) Release(sState.sounds, id);
}
void AUD_FreeMusic(int32_t id) {
  if (sState.initialized) Release(sState.music, id);
}

int AUD_SoundExists(int32_t id) {
  return sState.initialized && HT_Exists(sState.sounds, nullptr, id);
}
int AUD_MusicExists(int32_t id) {
  return sState.initialized && HT_Exists(sState.music, nullptr, id);
}

void AUD_PlaySound(int32_t id, float volume, float pan) {
  // Our choice: a NaN volume is no volume, refused like a negative one (it would turn every other
  // voice's output to NaN while it plays).
  if (!(volume >= 0.0f) || !sState.initialized || !AUD_StreamStart()) return;
  SoundData* data = Find(sState.sounds, id);
  if (!data) return;
  if (pan != pan) pan = 0.0f;  // our choice: a NaN pan is the centre, the default
  const float q = pan < -1.0f ? 0.0f : pan > 1.0f ? 1.0f : (pan + 1.0f) * 0.5f;
  const float angle = q * std::numbers::pi_v<float> * 0.5f;
  // Constant-power pan. The gains are computed in double and rounded once to float (our choice).
  const auto leftVolume = static_cast<float>(volume * std::cos(static_cast<double>(angle)));
  const auto rightVolume = static_cast<float>(volume * std::sin(static_cast<double>(angle)));
  AUD_StartInstance(data, leftVolume, rightVolume, 0);  // dropped when 16 already play
}

void AUD_PlayMusic(int32_t id, int32_t loop) {
  if (SoundData* data = MusicFor(id)) AUD_RestartOrStartMusic(data, static_cast<uint8_t>(loop & 0xFF));
}

void AUD_StopMusic(int32_t id) {
  if (SoundData* data = MusicFor(id)) AUD_StopFirstInstanceOf(data);
}

void AUD_SetMusicVolume(int32_t id, float volume) {
  // Negative volumes become 0; so does NaN (our choice: it would silence the whole mix).
  if (SoundData* data = MusicFor(id)) AUD_SetDataVolume(data, volume >= 0.0f ? volume : 0.0f);
}
