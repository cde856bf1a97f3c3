// Platform backend of the audio module: the output stream through PortAudio (Linux: ALSA, JACK).
// The only file that touches PortAudio, ALSA or JACK.
//
// The stream is opened on first use: no input, 2 float channels, 22050 frames per second, 256
// frames per buffer, PortAudio's default output device, AudioCallback. A failed open is final for
// the run: the program goes on without sound.
//
// ALSA and PortAudio are opened at that moment too (dlopen), not linked: a program without sound
// never loads them (PortAudio brings JACK and its own dependencies along), and a machine that
// lacks them runs every program silently.
//
// The libraries print their own diagnostics to stderr when no device or sound server exists
// ("ALSA lib ...", "Cannot connect to server socket ..."). Those are not the program's output, so
// ALSA's error handler and JACK's error and info functions are replaced by silent ones before
// PortAudio starts. JACK's are looked up among PortAudio's dependencies: libjack is its, not ours.
//
// Limitation: PortAudio's ALSA layer aborts the process inside Pa_Initialize when ALSA knows no
// sound card and no "default" device (a hand-made or broken configuration). Such a machine has no
// default output anyway, so it is treated as having no device and PortAudio is not started.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include "audio/audio_stream.h"
#include "audio/mixer.h"
#include "common/dynamic_library.h"

namespace {

constexpr int kChannels = 2;
constexpr double kSampleRate = 22050.0;
constexpr unsigned long kFramesPerBuffer = 256;

enum StreamStatus { kNotOpened = 0, kRunning = 1, kFailed = 2 };

int sPortAudioStatus = kNotOpened;
PaStream* sStream = nullptr;

// The exact callback type PortAudio expects; AudioCallback is declared without PortAudio's headers.
constexpr PaStreamCallback* kCallback = &AudioCallback;

constexpr const char* kAlsaLibrary = "libasound.so.2";
constexpr const char* kPortAudioLibrary = "libportaudio.so.2";
constexpr const char* kNoSound = "no sound: sound and music loads give 0";

// The functions renv calls, resolved once per run from the versioned libraries.
struct AlsaFunctions {
  decltype(&::snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&::snd_card_next) card_next;
  decltype(&::snd_config_update) config_update;
  decltype(&::snd_config_search) config_search;
  snd_config_t** config;  // the variable snd_config
};

struct PortAudioFunctions {
  decltype(&::Pa_Initialize) Initialize;
  decltype(&::Pa_Terminate) Terminate;
  decltype(&::Pa_OpenDefaultStream) OpenDefaultStream;
  decltype(&::Pa_StartStream) StartStream;
  decltype(&::Pa_AbortStream) AbortStream;
  decltype(&::Pa_CloseStream) CloseStream;
};

AlsaFunctions sAlsa{};
PortAudioFunctions sPa{};

enum class Libraries { kNotOpened, kOpen, kMissing };
Libraries sLibraries = Libraries::kNotOpened;
void* sPortAudioHandle = nullptr;

bool OpenLibraries() {
  if (sLibraries != Libraries::kNotOpened) return sLibraries == Libraries::kOpen;
  sLibraries = Libraries::kMissing;
  const renv::LibrarySymbol alsa[] = {
      {"snd_lib_error_set_handler", reinterpret_cast<void**>(&sAlsa.lib_error_set_handler)},
      {"snd_card_next", reinterpret_cast<void**>(&sAlsa.card_next)},
      {"snd_config_update", reinterpret_cast<void**>(&sAlsa.config_update)},
      {"snd_config_search", reinterpret_cast<void**>(&sAlsa.config_search)},
      {"snd_config", reinterpret_cast<void**>(&sAlsa.config)},
  };
  if (!renv::OpenLibrary(kAlsaLibrary, alsa, kNoSound)) return false;
  const renv::LibrarySymbol portAudio[] = {
      {"Pa_Initialize", reinterpret_cast<void**>(&sPa.Initialize)},
      {"Pa_Terminate", reinterpret_cast<void**>(&sPa.Terminate)},
      {"Pa_OpenDefaultStream", reinterpret_cast<void**>(&sPa.OpenDefaultStream)},
      {"Pa_StartStream", reinterpret_cast<void**>(&sPa.StartStream)},
      {"Pa_AbortStream", reinterpret_cast<void**>(&sPa.AbortStream)},
      {"Pa_CloseStream", reinterpret_cast<void**>(&sPa.CloseStream)},
  };
  sPortAudioHandle = renv::OpenLibrary(kPortAudioLibrary, portAudio, kNoSound);
  if (!sPortAudioHandle) return false;
  sLibraries = Libraries::kOpen;
  return true;
}

void SilentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
void SilentJackMessage(const char*) {}

void SilenceLibraryDiagnostics() {
  sAlsa.lib_error_set_handler(SilentAlsaHandler);
  using SetMessageFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* set = dlsym(sPortAudioHandle, name)) reinterpret_cast<SetMessageFunction>(set)(SilentJackMessage);
  }
}

// False when ALSA has neither a sound card nor a "default" device (see the limitation above).
bool AlsaHasSomeDevice() {
  int card = -1;
  if (sAlsa.card_next(&card) == 0 && card >= 0) return true;
  if (sAlsa.config_update() < 0 || !*sAlsa.config) return false;
  snd_config_t* node;
  return sAlsa.config_search(*sAlsa.config, "pcm.default", &node) == 0;
}

bool OpenStream() {
  if (!OpenLibraries()) return false;
  SilenceLibraryDiagnostics();
  if (!AlsaHasSomeDevice()) return false;
  if (sPa.Initialize() != paNoError) return false;
  if (sPa.OpenDefaultStream(&sStream, 0, kChannels, paFloat32, kSampleRate, kFramesPerBuffer, kCallback,
                            nullptr) != paNoError) {
    sPa.Terminate();
    return false;
  }
  if (sPa.StartStream(sStream) != paNoError) {
    sPa.CloseStream(sStream);
    sPa.Terminate();
    return false;
  }
  return true;
}

}  // namespace

int AUD_StreamStart() {
  if (sPortAudioStatus == kNotOpened) sPortAudioStatus = OpenStream() ? kRunning : kFailed;
  return sPortAudioStatus == kRunning;
}

void AUD_StreamStop() {
  if (sPortAudioStatus == kRunning) {
    sPa.AbortStream(sStream);
    sPa.CloseStream(sStream);
    sPa.Terminate();
  }
  sStream = nullptr;
  sPortAudioStatus = kNotOpened;
}
