// Chooses the output stream (see stream_backends.h) and keeps the start/stop contract of
// audio_stream.h: one attempt per run until AUD_StreamStop.
#include "audio/alsa_library.h"
#include "audio/audio_stream.h"
#include "audio/stream_backends.h"

namespace {

enum class Stream { kNotOpened, kPortAudio, kAlsa, kFailed };
Stream sStream = Stream::kNotOpened;

Stream Open() {
  // Both streams end on ALSA's library: without it there is no sound, said once.
  if (!AUD_OpenAlsa()) return Stream::kFailed;
  switch (AUD_PortAudioStart()) {
    case StreamOpen::kRunning: return Stream::kPortAudio;
    case StreamOpen::kNoDevice: return Stream::kFailed;
    case StreamOpen::kNoLibrary: break;
  }
  return AUD_AlsaStreamStart() == StreamOpen::kRunning ? Stream::kAlsa : Stream::kFailed;
}

}  // namespace

int AUD_StreamStart() {
  if (sStream == Stream::kNotOpened) sStream = Open();
  return sStream == Stream::kPortAudio || sStream == Stream::kAlsa;
}

void AUD_StreamStop() {
  if (sStream == Stream::kPortAudio) AUD_PortAudioStop();
  if (sStream == Stream::kAlsa) AUD_AlsaStreamStop();
  sStream = Stream::kNotOpened;
}
