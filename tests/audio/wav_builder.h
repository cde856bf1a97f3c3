// Builds WAV files byte by byte for the audio tests, including malformed ones.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_test {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, least significant first: 0x1234 with n = 2 gives 34 12. n must not
// exceed 4, as a shift by 32 or more is undefined.
inline void PutLE(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// An odd-sized body gets no pad byte; the next chunk follows directly.
inline void PutChunk(Bytes& b, const char* id, const Bytes& body) {
  PutTag(b, id);
  PutLE(b, static_cast<uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
}

// Integer samples, interleaved, written at bits/8 bytes each (8-bit values are the unsigned bytes).
inline Bytes Samples(const std::vector<int64_t>& values, int bits) {
  Bytes b;
  // The cast keeps the two's complement bits, so -2 at 16 bits becomes FE FF.
  for (int64_t v : values) PutLE(b, static_cast<uint32_t>(v), bits / 8);
  return b;
}

struct Wav {
  uint32_t formatTag = 1;
  uint32_t channels = 1;
  uint32_t sampleRate = 22050;
  uint32_t bits = 16;
  int64_t blockAlign = -1;        // -1: channels * bits / 8
  Bytes formatExtra;              // bytes after the 16 standard ones (chunk size grows)
  const char* formatId = "fmt ";
  // The ids are plain pointers, so their strings must live until Build has run.
  std::vector<std::pair<const char*, Bytes>> chunksBeforeFormat;
  std::vector<std::pair<const char*, Bytes>> chunksBeforeData;
  Bytes data;
  // Changes only the size declared in the data chunk; the bytes written are still those in data.
  int64_t dataSize = -1;          // -1: data.size()
  bool withData = true;

  Bytes Build() const {
    Bytes fmt;
    PutLE(fmt, formatTag, 2);
    PutLE(fmt, channels, 2);
    PutLE(fmt, sampleRate, 4);
    // Zero counts as an override and is written as it is; only a negative value selects the
    // computed one.
    const uint32_t align = blockAlign >= 0 ? static_cast<uint32_t>(blockAlign) : channels * bits / 8;
    // Unsigned arithmetic wraps for very high sample rates.
    PutLE(fmt, sampleRate * align, 4);
    PutLE(fmt, align, 2);
    PutLE(fmt, bits, 2);
    fmt.insert(fmt.end(), formatExtra.begin(), formatExtra.end());
    Bytes body;
    PutTag(body, "WAVE");
    for (const auto& [id, chunk] : chunksBeforeFormat) PutChunk(body, id, chunk);
    PutChunk(body, formatId, fmt);
    for (const auto& [id, chunk] : chunksBeforeData) PutChunk(body, id, chunk);
    if (withData) {
      PutTag(body, "data");
      PutLE(body, static_cast<uint32_t>(dataSize >= 0 ? dataSize : static_cast<int64_t>(data.size())), 4);
      body.insert(body.end(), data.begin(), data.end());
    }
    Bytes file;
    PutTag(file, "RIFF");
    // The RIFF size leaves out its own 8-byte header. Three 16-bit mono samples with default
    // fields give 4 + 24 + 14 = 42, in a file of 50 bytes.
    PutLE(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
};

// A fresh directory under the system temp dir, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "renv-audio-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path; on failure
    // the path stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failures without throwing filesystem errors out of the
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string path = File(name);
    if (FILE* f = fopen(path.c_str(), "wb")) {
      // Empty input still creates a zero-length file, because fopen has already made it.
      if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
    return path;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace audio_test
