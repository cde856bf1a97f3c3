// Runs a process of the device tests under an ALSA configuration of the test's own.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "wav_builder.h"

namespace audio_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProcessRun {
  int status;
  std::string out, err;
};

// Writes alsaConfig to DIR/asound.conf and runs the shell command line inside DIR with
// ALSA_CONFIG_PATH pointing at it, collecting its standard output and error.
inline ProcessRun RunWithAlsaConfig(const TempDir& dir, const std::string& alsaConfig, const std::string& command) {
  const std::string config = dir.File("asound.conf");
  std::ofstream(config) << alsaConfig;
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const std::string line = "cd '" + dir.path() + "' && ALSA_CONFIG_PATH='" + config + "' " + command + " >'" + out +
                           "' 2>'" + err + "'";
  const int status = std::system(line.c_str());
  return {status, ReadFile(out), ReadFile(err)};
}

// A "file" device with an inline null slave, piped into audio_pacer so that it takes 22050 float
// stereo frames per second; the raw samples land in capture.
inline std::string CaptureConfig(const std::string& pacer, const std::string& capture) {
  return "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"|exec '" + pacer + "' '" + capture +
         "' 176400\"\n  format \"raw\"\n}\n";
}

// A default device on a card that does not exist.
inline const char* kNoCardConfig = "pcm.!default { type hw card 99 }\n";

}  // namespace audio_test
