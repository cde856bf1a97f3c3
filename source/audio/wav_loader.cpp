// LoadWav: RIFF/WAVE integer PCM to 22050 Hz stereo floats, once, at load time.
//
// The format chunk must come first (only the first three bytes of its id are checked); any chunks
// between it and "data" are skipped by their declared size, without RIFF's even padding. Samples are
// read back to back, channels * bytes-per-sample per frame: a larger block align only divides the
// data size into frames, it does not add padding between them. Resampling picks the nearest lower
// input frame (no interpolation), with the rate ratio rounded to single precision.
//
// Every size in the file is taken as unsigned, so a skip always moves forward and the chunk walk
// ends at the end of the file. The converted length is checked against the limit from the header
// before any sample is read, and a data chunk longer than the file is refused before anything is
// allocated; samples then go straight from the file into the output, so the largest sound costs
// its output and nothing besides.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "audio/audio_portaudio.h"
#include "audio/wav_loader.h"

namespace {

constexpr int32_t kOutputRate = 22050;

// Reads n (<= 4) bytes, least significant first, into an unsigned value.
bool ReadLittleEndian(FILE* stream, int n, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    int c = getc(stream);
    if (c == EOF) return false;
    v |= static_cast<uint32_t>(c) << (8 * i);
  }
  *value = v;
  return true;
}

// Sign-extends the low `bits` bits of v.
int32_t SignExtend(uint32_t v, int bits) {
  uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ sign) - sign);
}

int ReadInto(FILE* stream, int bytes, bool isSigned, int32_t* out) {
  uint32_t v;
  if (!ReadLittleEndian(stream, bytes, &v)) return 0;
  if (out) *out = isSigned ? SignExtend(v, bytes * 8) : static_cast<int32_t>(v);
  return 1;
}

bool ReadTag(FILE* stream, char tag[4]) { return fread(tag, 1, 4, stream) == 4; }

bool ReadU32(FILE* stream, uint32_t* value) { return ReadLittleEndian(stream, 4, value); }
bool ReadU16(FILE* stream, uint32_t* value) { return ReadLittleEndian(stream, 2, value); }

bool SkipForward(FILE* stream, uint32_t bytes) {
  return bytes == 0 || fseek(stream, static_cast<long>(bytes), SEEK_CUR) == 0;
}

// One sample as a float in about -1..1, by its width in bits (8 is unsigned, the rest signed).
// Single-precision arithmetic: every integer and scale here is exact in a float except 32-bit
// samples, whose scale is a power of two, so the result equals the exactly rounded quotient.
bool ReadSample(FILE* stream, uint32_t bits, float* sample) {
  int32_t v;
  switch (bits) {
    case 8: {
      int c = getc(stream);
      if (c == EOF) return false;
      *sample = (static_cast<float>(c) - 127.5f) / 127.5f;
      return true;
    }
    case 16:
      if (!ReadBE16s(stream, &v)) return false;
      *sample = static_cast<float>(v) / 32767.5f;
      return true;
    case 24:
      if (!ReadBE24s(stream, &v)) return false;
      *sample = static_cast<float>(v) / 8388607.5f;
      return true;
    default:  // 32
      if (!ReadBE32s(stream, &v)) return false;
      *sample = static_cast<float>(v) / 2147483648.0f;
      return true;
  }
}

struct Format {
  uint32_t channels;
  uint32_t sampleRate;
  uint32_t blockAlign;
  uint32_t bits;
};

// Header and format chunk, leaving the stream after the format chunk.
bool ReadFormat(FILE* stream, Format* format) {
  char tag[4];
  uint32_t riffSize, chunkSize, formatTag, byteRate;
  if (!ReadTag(stream, tag) || memcmp(tag, "RIFF", 4) != 0) return false;
  if (!ReadU32(stream, &riffSize)) return false;
  if (!ReadTag(stream, tag) || memcmp(tag, "WAVE", 4) != 0) return false;
  if (!ReadTag(stream, tag) || memcmp(tag, "fmt", 3) != 0) return false;
  if (!ReadU32(stream, &chunkSize) || chunkSize < 16) return false;
  if (!ReadU16(stream, &formatTag) || formatTag != 1) return false;
  if (!ReadU16(stream, &format->channels) || !ReadU32(stream, &format->sampleRate) ||
      !ReadU32(stream, &byteRate) || !ReadU16(stream, &format->blockAlign) ||
      !ReadU16(stream, &format->bits))
    return false;
  if (format->channels != 1 && format->channels != 2) return false;
  if (format->bits != 8 && format->bits != 16 && format->bits != 24 && format->bits != 32) return false;
  // Our choice: a block align of 0 would divide the data size by zero and a sample rate of 0 would
  // make the resampling ratio 0; neither describes playable sound, so both are refused.
  if (format->blockAlign == 0 || format->sampleRate == 0) return false;
  return SkipForward(stream, chunkSize - 16);
}

// Walks the chunks up to "data" and returns its declared size.
bool FindDataChunk(FILE* stream, uint32_t* dataSize) {
  char id[4];
  if (!ReadTag(stream, id)) return false;
  while (memcmp(id, "data", 4) != 0) {
    uint32_t size;
    if (!ReadU32(stream, &size) || !SkipForward(stream, size) || !ReadTag(stream, id)) return false;
  }
  return ReadU32(stream, dataSize);
}

SoundData* NewSoundData(int32_t frames) {
  auto* data = new (std::nothrow) SoundData;
  if (!data) return nullptr;
  data->samples = new (std::nothrow) float[2 * static_cast<size_t>(frames)];
  if (!data->samples) {
    delete data;
    return nullptr;
  }
  data->frameCount = frames;
  data->sampleCount = 2 * static_cast<uint32_t>(frames);
  data->volume = 1.0f;
  return data;
}

// False when the stream is seekable and ends before `frames` frames: the data chunk claims more
// than the file holds, and such a file would be refused after the read anyway. Checked before the
// output is allocated, so that a short file cannot make the loader reserve what its header claims.
bool DataPresent(FILE* stream, uint32_t frames, const Format& format) {
  const long here = ftell(stream);
  if (here < 0 || fseek(stream, 0, SEEK_END) != 0) return true;  // not seekable: the read decides
  const long end = ftell(stream);
  if (fseek(stream, here, SEEK_SET) != 0) return false;
  const uint64_t needed = uint64_t{frames} * format.channels * (format.bits / 8);
  return end >= here && static_cast<uint64_t>(end - here) >= needed;
}

}  // namespace

int ReadBE16(FILE* stream, int32_t* out) { return ReadInto(stream, 2, false, out); }
int ReadBE16s(FILE* stream, int32_t* out) { return ReadInto(stream, 2, true, out); }
int ReadBE24s(FILE* stream, int32_t* out) { return ReadInto(stream, 3, true, out); }
int ReadBE32(FILE* stream, int32_t* out) { return ReadInto(stream, 4, false, out); }
int ReadBE32s(FILE* stream, int32_t* out) { return ReadInto(stream, 4, true, out); }

SoundData* LoadWavStream(FILE* stream, int32_t maxFrames) {
  Format format;
  uint32_t dataSize;
  if (!ReadFormat(stream, &format) || !FindDataChunk(stream, &dataSize)) return nullptr;
  const uint32_t frames = dataSize / format.blockAlign;
  // Our choice: data without a whole frame is refused, since the mixer reads a frame before it
  // checks for the end.
  if (frames == 0) return nullptr;

  // The output length comes from the exact ratio, the frame selection from the ratio rounded to
  // a float; the two can disagree at the very end, where a selected frame past the input is silence.
  // At 22050 Hz both are exactly 1 and every frame is copied.
  if (maxFrames > kMaxSoundFrames || maxFrames < 0) maxFrames = kMaxSoundFrames;
  const double exactRatio = static_cast<double>(format.sampleRate) / kOutputRate;
  const float ratio = static_cast<float>(exactRatio);
  const double outFrames = static_cast<double>(frames) / exactRatio;
  // The length is judged before a sample is converted or a byte allocated. Our choice: fewer than
  // one output frame is refused like empty data.
  if (outFrames >= static_cast<double>(maxFrames) + 1.0 || outFrames < 1.0) return nullptr;
  if (!DataPresent(stream, frames, format)) return nullptr;
  const auto count = static_cast<int32_t>(outFrames);
  SoundData* data = NewSoundData(count);
  if (!data) return nullptr;

  // Input frames are read in order as the output reaches them, so nothing is held but the output.
  uint32_t read = 0;  // input frames read so far; the last one is in l, r
  float l = 0.0f, r = 0.0f;
  auto readUpTo = [&](uint32_t frame) {
    for (; read <= frame; ++read) {
      if (!ReadSample(stream, format.bits, &l)) return false;
      if (format.channels == 1) {
        r = l;
      } else if (!ReadSample(stream, format.bits, &r)) {
        return false;
      }
    }
    return true;
  };
  for (int32_t i = 0; i < count; ++i) {
    // The product is exact in double for every index below 2^29 and the float ratio's 24 bits.
    const double j = static_cast<double>(i) * static_cast<double>(ratio);
    const bool inside = j < static_cast<double>(frames);
    if (inside && !readUpTo(static_cast<uint32_t>(j))) {
      FreeSoundData(data);
      return nullptr;
    }
    data->samples[2 * static_cast<size_t>(i)] = inside ? l : 0.0f;
    data->samples[2 * static_cast<size_t>(i) + 1] = inside ? r : 0.0f;
  }
  // Frames no output frame selected must still be there: a file cut short is refused.
  if (read < frames && !readUpTo(frames - 1)) {
    FreeSoundData(data);
    return nullptr;
  }
  return data;
}

SoundData* LoadWav(const char* path) {
  if (!path) return nullptr;
  // Only a regular file: a FIFO without a writer would block the open, and a device could deliver
  // without end. O_NONBLOCK lets such an open return at once; it changes nothing for a file.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* stream = fdopen(fd, "rb");
  if (!stream) {
    close(fd);
    return nullptr;
  }
  SoundData* data = LoadWavStream(stream, kMaxSoundFrames);
  fclose(stream);
  return data;
}

void FreeSoundData(SoundData* data) {
  if (!data) return;
  delete[] data->samples;
  delete data;
}
