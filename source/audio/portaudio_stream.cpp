// Platform backend of the audio module: the output stream through PortAudio (Linux: ALSA, JACK).
// The only file that touches PortAudio, ALSA or JACK.
//
// The stream is opened on first use: no input, 2 float channels, 22050 frames per second, 256
// frames per buffer, PortAudio's default output device, AudioCallback. A failed open is final for
// the run: the program goes on without sound.
//
// The libraries print their own diagnostics to stderr when no device or sound server exists
// ("ALSA lib ...", "Cannot connect to server socket ..."). Those are not the program's output, so
// ALSA's error handler and JACK's error and info functions are replaced by silent ones before
// PortAudio starts. JACK's are looked up at run time: libjack is PortAudio's dependency, not ours.
//
// Limitation: PortAudio's ALSA layer aborts the process inside Pa_Initialize when ALSA knows no
// sound card and no "default" device (a hand-made or broken configuration). Such a machine has no
// default output anyway, so it is treated as having no device and PortAudio is not started.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include "audio/audio_stream.h"
#include "audio/mixer.h"

namespace {

constexpr int kChannels = 2;
constexpr double kSampleRate = 22050.0;
constexpr unsigned long kFramesPerBuffer = 256;

enum StreamStatus { kNotOpened = 0, kRunning = 1, kFailed = 2 };

int sPortAudioStatus = kNotOpened;
PaStream* sStream = nullptr;

// The exact callback type PortAudio expects; AudioCallback is declared without PortAudio's headers.
constexpr PaStreamCallback* kCallback = &AudioCallback;

void SilentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
void SilentJackMessage(const char*) {}

void SilenceLibraryDiagnostics() {
  snd_lib_error_set_handler(SilentAlsaHandler);
  using SetMessageFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* set = dlsym(RTLD_DEFAULT, name)) reinterpret_cast<SetMessageFunction>(set)(SilentJackMessage);
  }
}

// False when ALSA has neither a sound card nor a "default" device (see the limitation above).
bool AlsaHasSomeDevice() {
  int card = -1;
  if (snd_card_next(&card) == 0 && card >= 0) return true;
  if (snd_config_update() < 0 || !snd_config) return false;
  snd_config_t* node;
  return snd_config_search(snd_config, "pcm.default", &node) == 0;
}

bool OpenStream() {
  SilenceLibraryDiagnostics();
  if (!AlsaHasSomeDevice()) return false;
  if (Pa_Initialize() != paNoError) return false;
  if (Pa_OpenDefaultStream(&sStream, 0, kChannels, paFloat32, kSampleRate, kFramesPerBuffer, kCallback,
                           nullptr) != paNoError) {
    Pa_Terminate();
    return false;
  }
  if (Pa_StartStream(sStream) != paNoError) {
    Pa_CloseStream(sStream);
    Pa_Terminate();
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
    Pa_AbortStream(sStream);
    Pa_CloseStream(sStream);
    Pa_Terminate();
  }
  sStream = nullptr;
  sPortAudioStatus = kNotOpened;
}
