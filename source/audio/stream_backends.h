// The two output streams behind audio_stream.h, and the order they are tried in
// (output_stream.cpp): PortAudio first, the plain ALSA stream when PortAudio's library is missing.
// Both give the same stream: 2 float channels at 22050 frames per second, 256 frames per buffer,
// AudioCallback called on a thread of their own. Internal to audio/.
#pragma once

enum class StreamOpen { kRunning, kNoDevice, kNoLibrary };

// PortAudio on ALSA's default device. kNoLibrary only when PortAudio's own library is missing
// (ALSA's, which it needs too, was there); that absence is not reported, the caller goes on.
StreamOpen AUD_PortAudioStart();
void AUD_PortAudioStop();

// ALSA's "default" PCM, written by a thread of renv's. kNoLibrary has been reported.
StreamOpen AUD_AlsaStreamStart();
void AUD_AlsaStreamStop();
