// The output stream through PortAudio (Linux: ALSA, JACK); see stream_backends.h. The only file
// that touches PortAudio or JACK.
//
// The stream: no input, 2 float channels, 22050 frames per second, 256 frames per buffer,
// PortAudio's default output device, AudioCallback.
//
// PortAudio is opened at that moment (dlopen), not linked: a program without sound never loads it
// (it brings JACK and its own dependencies along). A machine without it still has ALSA's plain
// stream, so its absence is not reported here.
//
// The libraries print their own diagnostics to stderr when no device or sound server exists
// ("ALSA lib ...", "Cannot connect to server socket ..."). Those are not the program's output, so
// ALSA's error handler (alsa_library.cpp) and JACK's error and info functions are replaced by
// silent ones before PortAudio starts. JACK's are looked up among PortAudio's dependencies:
// libjack is its, not ours.
//
// Limitation: PortAudio's ALSA layer aborts the process inside Pa_Initialize when ALSA knows no
// sound card and no "default" device (a hand-made or broken configuration). Such a machine has no
// default output anyway, so it is treated as having no device and PortAudio is not started.
#include <dlfcn.h>
#include <portaudio.h>

#include <string>

#include "audio/alsa_library.h"
#include "audio/mixer.h"
#include "audio/stream_backends.h"
#include "common/dynamic_library.h"

namespace {

constexpr int kChannels = 2;
constexpr double kSampleRate = 22050.0;
constexpr unsigned long kFramesPerBuffer = 256;

// The exact callback type PortAudio expects; AudioCallback is declared without PortAudio's headers.
constexpr PaStreamCallback* kCallback = &AudioCallback;

constexpr const char* kPortAudioLibrary = "libportaudio.so.2";

// The functions renv calls, resolved once per run from the versioned library.
struct PortAudioFunctions {
  decltype(&::Pa_Initialize) Initialize;
  decltype(&::Pa_Terminate) Terminate;
  decltype(&::Pa_OpenDefaultStream) OpenDefaultStream;
  decltype(&::Pa_StartStream) StartStream;
  decltype(&::Pa_AbortStream) AbortStream;
  decltype(&::Pa_CloseStream) CloseStream;
};

PortAudioFunctions sPa{};
PaStream* sStream = nullptr;

enum class Library { kNotOpened, kOpen, kMissing };
Library sLibrary = Library::kNotOpened;
void* sPortAudioHandle = nullptr;

bool OpenPortAudio() {
  if (sLibrary != Library::kNotOpened) return sLibrary == Library::kOpen;
  const renv::LibrarySymbol symbols[] = {
      {"Pa_Initialize", reinterpret_cast<void**>(&sPa.Initialize)},
      {"Pa_Terminate", reinterpret_cast<void**>(&sPa.Terminate)},
      {"Pa_OpenDefaultStream", reinterpret_cast<void**>(&sPa.OpenDefaultStream)},
      {"Pa_StartStream", reinterpret_cast<void**>(&sPa.StartStream)},
      {"Pa_AbortStream", reinterpret_cast<void**>(&sPa.AbortStream)},
      {"Pa_CloseStream", reinterpret_cast<void**>(&sPa.CloseStream)},
  };
  std::string reason;
  sPortAudioHandle = renv::TryOpenLibrary(kPortAudioLibrary, symbols, &reason);
  sLibrary = sPortAudioHandle ? Library::kOpen : Library::kMissing;
  return sPortAudioHandle != nullptr;
}

void SilentJackMessage(const char*) {}

void SilenceJack() {
  using SetMessageFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* set = dlsym(sPortAudioHandle, name)) reinterpret_cast<SetMessageFunction>(set)(SilentJackMessage);
  }
}

// False when ALSA has neither a sound card nor a "default" device (see the limitation above).
bool AlsaHasSomeDevice() {
  int card = -1;
  if (gAlsa.card_next(&card) == 0 && card >= 0) return true;
  if (gAlsa.config_update() < 0 || !*gAlsa.config) return false;
  snd_config_t* node;
  return gAlsa.config_search(*gAlsa.config, "pcm.default", &node) == 0;
}

}  // namespace

StreamOpen AUD_PortAudioStart() {
  if (!OpenPortAudio()) return StreamOpen::kNoLibrary;
  SilenceJack();
  if (!AlsaHasSomeDevice()) return StreamOpen::kNoDevice;
  if (sPa.Initialize() != paNoError) return StreamOpen::kNoDevice;
  if (sPa.OpenDefaultStream(&sStream, 0, kChannels, paFloat32, kSampleRate, kFramesPerBuffer, kCallback,
                            nullptr) != paNoError) {
    sStream = nullptr;
    sPa.Terminate();
    return StreamOpen::kNoDevice;
  }
  if (sPa.StartStream(sStream) != paNoError) {
    sPa.CloseStream(sStream);
    sStream = nullptr;
    sPa.Terminate();
    return StreamOpen::kNoDevice;
  }
  return StreamOpen::kRunning;
}

void AUD_PortAudioStop() {
  if (!sStream) return;
  sPa.AbortStream(sStream);
  sPa.CloseStream(sStream);
  sPa.Terminate();
  sStream = nullptr;
}
