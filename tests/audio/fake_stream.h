// A stand-in for the PortAudio backend: the tests decide whether a device exists and call
// AudioCallback themselves.
#pragma once

namespace audio_test {

extern bool gDeviceAvailable;  // what the next open attempt finds
extern int gOpenAttempts;      // open attempts since the last Reset
void ResetFakeStream(bool deviceAvailable);

}  // namespace audio_test
