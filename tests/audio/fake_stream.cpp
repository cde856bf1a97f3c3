// The stream seam of audio/audio_stream.h without a device: the open succeeds or fails as the test
// says, keeping the backend's rule that a failed open is not retried.
#include "audio/audio_stream.h"
#include "fake_stream.h"

namespace audio_test {

bool gDeviceAvailable = true;
int gOpenAttempts = 0;
namespace {
int sStatus = 0;  // 0 not opened, 1 running, 2 failed
}

void ResetFakeStream(bool deviceAvailable) {
  gDeviceAvailable = deviceAvailable;
  gOpenAttempts = 0;
  sStatus = 0;
}

}  // namespace audio_test

int AUD_StreamStart() {
  using namespace audio_test;
  if (sStatus == 0) {
    ++gOpenAttempts;
    sStatus = gDeviceAvailable ? 1 : 2;
  }
  return sStatus == 1;
}

void AUD_StreamStop() { audio_test::sStatus = 0; }
