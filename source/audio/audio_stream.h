// The output stream seam between the audio module and its platform backend. Internal to audio/.
//
// The backend (output_stream.cpp: PortAudio, or ALSA alone where PortAudio's library is missing)
// opens the default output device on first use: 2 float channels at 22050 frames per second, 256
// frames per buffer, calling AudioCallback. Tests link a stand-in instead and call AudioCallback
// themselves.
#pragma once

// 1 when the stream runs (opened by this call or an earlier one); 0 when no usable device could be
// opened, now or by an earlier call: a failed open is never retried until AUD_StreamStop.
int AUD_StreamStart();
// Aborts and closes a running stream (the callback is not called afterwards) and forgets a failed
// open, back to "not opened".
void AUD_StreamStop();
