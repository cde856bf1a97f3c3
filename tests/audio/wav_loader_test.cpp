// The WAV loader: integer readers, header and chunk rules, sample scales, resampling, and files
// written by sox.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/audio_portaudio.h"
#include "audio/wav_loader.h"
#include "wav_builder.h"

namespace {

using audio_test::Bytes;
using audio_test::Samples;
using audio_test::TempDir;
using audio_test::Wav;

struct SoundDeleter {
  void operator()(SoundData* d) const { FreeSoundData(d); }
};
using SoundPtr = std::unique_ptr<SoundData, SoundDeleter>;

class WavLoaderTest : public ::testing::Test {
 protected:
  SoundPtr Load(const Wav& wav) { return Load(wav.Build()); }
  SoundPtr Load(const Bytes& bytes) { return SoundPtr(LoadWav(dir_.Write("t.wav", bytes).c_str())); }
  TempDir dir_;
};

// --- Integer readers -----------------------------------------------------------------------------

struct ReaderCase {
  const char* name;
  int (*read)(FILE*, int32_t*);
  Bytes bytes;
  int32_t expected;
};

TEST(WavReaders, ReadLittleEndianAndExtendSigns) {
  const ReaderCase cases[] = {
      {"BE16", ReadBE16, {0x34, 0x12}, 0x1234},
      {"BE16 high bit", ReadBE16, {0xFF, 0xFF}, 65535},
      {"BE16s", ReadBE16s, {0xFF, 0xFF}, -1},
      {"BE16s min", ReadBE16s, {0x00, 0x80}, -32768},
      {"BE16s max", ReadBE16s, {0xFF, 0x7F}, 32767},
      {"BE24s", ReadBE24s, {0x56, 0x34, 0x12}, 0x123456},
      {"BE24s min", ReadBE24s, {0x00, 0x00, 0x80}, -8388608},
      {"BE24s -2", ReadBE24s, {0xFE, 0xFF, 0xFF}, -2},
      {"BE32", ReadBE32, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {"BE32 bit pattern", ReadBE32, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {"BE32s min", ReadBE32s, {0x00, 0x00, 0x00, 0x80}, INT32_MIN},
  };
  for (const ReaderCase& c : cases) {
    Bytes copy = c.bytes;
    FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    ASSERT_NE(f, nullptr);
    int32_t out = 0;
    EXPECT_EQ(c.read(f, &out), 1) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
    fclose(f);
  }
}

TEST(WavReaders, ShortReadReturnsZeroAndLeavesOutUntouched) {
  int (*const readers[])(FILE*, int32_t*) = {ReadBE16, ReadBE16s, ReadBE24s, ReadBE32, ReadBE32s};
  const int widths[] = {2, 2, 3, 4, 4};
  for (int r = 0; r < 5; ++r) {
    Bytes bytes(static_cast<size_t>(widths[r] - 1), 0x11);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    int32_t out = 777;
    EXPECT_EQ(readers[r](f, &out), 0) << r;
    EXPECT_EQ(out, 777) << r;
    fclose(f);
  }
  Bytes two = {1, 2};
  FILE* f = fmemopen(two.data(), two.size(), "rb");
  EXPECT_EQ(ReadBE16(f, nullptr), 1);  // a null out only consumes the bytes
  EXPECT_EQ(ReadBE16(f, nullptr), 0);
  fclose(f);
}

// --- Sample scales -------------------------------------------------------------------------------

TEST_F(WavLoaderTest, EightBitMonoGoesToBothChannelsAroundCentre127_5) {
  Wav wav;
  wav.bits = 8;
  wav.data = {255, 0, 128};
  SoundPtr s = Load(wav);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount, 3);
  EXPECT_EQ(s->sampleCount, 6u);
  EXPECT_EQ(s->volume, 1.0f);
  const float expected[] = {1.0f, -1.0f, 0.5f / 127.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s->samples[2 * i], expected[i]) << i;
    EXPECT_EQ(s->samples[2 * i + 1], expected[i]) << i;
  }
  EXPECT_NEAR(s->samples[4], 0.0039, 1e-4);
}

TEST_F(WavLoaderTest, SignedWidthsUseTheirScalesBitForBit) {
  struct Case {
    uint32_t bits;
    int64_t value;
    float expected;
  };
  const Case cases[] = {
      {16, -32768, -32768.0f / 32767.5f},  // about -1.000015, not -1
      {16, 32767, 32767.0f / 32767.5f},
      {16, 0, 0.0f},
      {24, -8388608, -8388608.0f / 8388607.5f},
      {24, 8388607, 8388607.0f / 8388607.5f},
      {32, INT32_MIN, -1.0f},
      {32, INT32_MAX, 1.0f},  // 2147483647 rounds to 2^31 in single precision
      {32, 1 << 20, 1.0f / 2048.0f},
  };
  for (const Case& c : cases) {
    Wav wav;
    wav.bits = c.bits;
    wav.data = Samples({c.value}, static_cast<int>(c.bits));
    SoundPtr s = Load(wav);
    ASSERT_NE(s, nullptr) << c.bits << " " << c.value;
    EXPECT_EQ(s->samples[0], c.expected) << c.bits << " " << c.value;
  }
  Wav wav;
  wav.data = Samples({-32768}, 16);
  SoundPtr s = Load(wav);
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->samples[0], -1.000015, 1e-6);
}

TEST_F(WavLoaderTest, StereoFramesAreLeftThenRight) {
  Wav wav;
  wav.channels = 2;
  wav.data = Samples({1000, -2000, 3000, -4000}, 16);
  SoundPtr s = Load(wav);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount, 2);
  const int expected[] = {1000, -2000, 3000, -4000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->samples[i], static_cast<float>(expected[i]) / 32767.5f);
}

// --- Chunks and header rules ---------------------------------------------------------------------

TEST_F(WavLoaderTest, ChunkLayoutsThatLoad) {
  Wav listBetween;
  listBetween.chunksBeforeData = {{"LIST", Bytes(10, 'x')}, {"fact", Bytes(4, 0)}};
  Wav oddChunk;  // an odd size is skipped as declared, with no pad byte
  oddChunk.chunksBeforeData = {{"junk", Bytes(3, 'j')}};
  Wav extendedFormat;  // format chunk of 18 bytes: the extension size is skipped
  extendedFormat.formatExtra = {0, 0};
  Wav fourthByteFree;  // only "fmt" is compared
  fourthByteFree.formatId = "fmtX";
  for (Wav wav : {listBetween, oddChunk, extendedFormat, fourthByteFree}) {
    wav.data = Samples({100, 200, 300}, 16);
    SoundPtr s = Load(wav);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->samples[4], 300.0f / 32767.5f);
  }
}

TEST_F(WavLoaderTest, UnsupportedOrBrokenFilesAreRefused) {
  struct Case {
    const char* name;
    void (*change)(Wav&);
    void (*patch)(Bytes&);
  };
  const Case cases[] = {
      {"format chunk not first", [](Wav& w) { w.chunksBeforeFormat = {{"LIST", Bytes(4, 0)}}; }, nullptr},
      {"float format", [](Wav& w) { w.formatTag = 3; }, nullptr},
      {"extensible format", [](Wav& w) { w.formatTag = 0xFFFE; }, nullptr},
      {"three channels", [](Wav& w) { w.channels = 3; }, nullptr},
      {"no channel", [](Wav& w) { w.channels = 0; }, nullptr},
      {"12 bits", [](Wav& w) { w.bits = 12; }, nullptr},
      {"block align 0", [](Wav& w) { w.blockAlign = 0; }, nullptr},
      {"sample rate 0", [](Wav& w) { w.sampleRate = 0; }, nullptr},
      {"empty data", [](Wav& w) { w.data.clear(); }, nullptr},
      {"data smaller than a frame", [](Wav& w) { w.blockAlign = 8, w.dataSize = 7; }, nullptr},
      {"no data chunk", [](Wav& w) { w.withData = false; }, nullptr},
      {"cut in the samples", [](Wav& w) { w.dataSize = 10; }, nullptr},
      {"not RIFF", nullptr, [](Bytes& b) { b[0] = 'X'; }},
      {"not WAVE", nullptr, [](Bytes& b) { b[11] = 'X'; }},
      {"format chunk of 14 bytes", nullptr, [](Bytes& b) { b[16] = 14; }},
      // A chunk size with the top bit set must skip forward (past the end), not loop backwards;
      // the LIST header sits right after the 24-byte format chunk, its size at offset 40.
      {"huge chunk size", [](Wav& w) { w.chunksBeforeData = {{"LIST", Bytes{}}}; },
       [](Bytes& b) { b[40] = 0xF8, b[41] = 0xFF, b[42] = 0xFF, b[43] = 0xFF; }},
  };
  for (const Case& c : cases) {
    Wav wav;
    wav.data = Samples({1, 2, 3, 4}, 16);
    if (c.change) c.change(wav);
    Bytes bytes = wav.Build();
    if (c.patch) c.patch(bytes);
    EXPECT_EQ(Load(bytes), nullptr) << c.name;
  }
}

TEST_F(WavLoaderTest, EveryTruncationOfAValidFileIsRefused) {
  Wav wav;
  wav.channels = 2;
  wav.chunksBeforeData = {{"LIST", Bytes(6, 'l')}};
  wav.data = Samples({1, 2, 3, 4, 5, 6}, 16);
  const Bytes full = wav.Build();
  ASSERT_NE(Load(full), nullptr);
  for (size_t n = 0; n < full.size(); ++n) {
    EXPECT_EQ(Load(Bytes(full.begin(), full.begin() + static_cast<long>(n))), nullptr) << n << " bytes";
  }
  EXPECT_EQ(LoadWav(dir_.File("missing.wav").c_str()), nullptr);
  EXPECT_EQ(LoadWav(dir_.path().c_str()), nullptr);  // a directory opens but cannot be read
  EXPECT_EQ(LoadWav(nullptr), nullptr);
}

TEST_F(WavLoaderTest, BlockAlignOnlyDividesTheDataIntoFrames) {
  // 7 bytes with a block align of 2: 3 frames, the odd byte dropped.
  Wav partial;
  partial.data = Samples({10, 20, 30}, 16);
  partial.data.push_back(0x7F);
  SoundPtr s = Load(partial);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frameCount, 3);
  // A block align of 4 for 16-bit mono: 8 bytes are 2 frames, read back to back as 2 samples.
  Wav wide;
  wide.blockAlign = 4;
  wide.data = Samples({10, 20, 30, 40}, 16);
  s = Load(wide);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount, 2);
  EXPECT_EQ(s->samples[2], 20.0f / 32767.5f);
}

// --- Resampling to 22050 Hz ----------------------------------------------------------------------

// Mono 16-bit data whose frame i holds the value i, so a converted sample names its source frame.
Wav Ramp(uint32_t rate, int frames) {
  Wav w;
  w.sampleRate = rate;
  std::vector<int64_t> values;
  for (int i = 0; i < frames; ++i) values.push_back(i);
  w.data = Samples(values, 16);
  return w;
}

int SourceFrame(const SoundData& s, int frame) {
  return static_cast<int>(std::lround(s.samples[2 * frame] * 32767.5));
}

TEST_F(WavLoaderTest, HigherRatesDropFramesLowerRatesRepeatThem) {
  SoundPtr half = Load(Ramp(44100, 1000));
  ASSERT_NE(half, nullptr);
  ASSERT_EQ(half->frameCount, 500);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(SourceFrame(*half, i), 2 * i) << i;

  SoundPtr twice = Load(Ramp(11025, 1000));
  ASSERT_NE(twice, nullptr);
  ASSERT_EQ(twice->frameCount, 2000);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(SourceFrame(*twice, i), i / 2) << i;
}

TEST_F(WavLoaderTest, OddRatiosSelectTheNearestLowerFrame) {
  // 48000 / 22050 = 2.1768707; 100 frames give trunc(45.9375) = 45 frames.
  SoundPtr s = Load(Ramp(48000, 100));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount, 45);
  EXPECT_EQ(SourceFrame(*s, 1), 2);
  EXPECT_EQ(SourceFrame(*s, 10), 21);   // 21.77
  EXPECT_EQ(SourceFrame(*s, 44), 95);   // 95.78
  // 8000 / 22050 = 0.3628; 10 frames give trunc(27.56) = 27 frames.
  s = Load(Ramp(8000, 10));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount, 27);
  EXPECT_EQ(SourceFrame(*s, 2), 0);   // 0.73
  EXPECT_EQ(SourceFrame(*s, 3), 1);   // 1.09
  EXPECT_EQ(SourceFrame(*s, 26), 9);  // 9.43
}

TEST_F(WavLoaderTest, LengthUsesTheExactRatioSelectionTheSinglePrecisionOne) {
  // 8000 Hz, 160 frames: 160 / (8000 / 22050) is exactly 441 frames; the float ratio, slightly
  // above the exact one, would give 440.99999.
  SoundPtr s = Load(Ramp(8000, 160));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frameCount, 441);
  EXPECT_EQ(SourceFrame(*s, 440), 159);
  // 7056 Hz is a ratio of exactly 0.32, stored as the float 0.31999999: output frame 25 selects
  // input frame trunc(7.9999998) = 7, where the exact ratio would give 8.
  s = Load(Ramp(7056, 20));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->frameCount, 62);
  EXPECT_EQ(SourceFrame(*s, 24), 7);
  EXPECT_EQ(SourceFrame(*s, 25), 7);
  EXPECT_EQ(SourceFrame(*s, 26), 8);
}

TEST_F(WavLoaderTest, ConversionsTooLongToCountAreRefused) {
  // 1 Hz: every input frame becomes 22050 frames. 100000 frames would need 2.2e9 > INT32_MAX.
  SoundPtr s = Load(Ramp(1, 100000));
  EXPECT_EQ(s, nullptr);
  // At 1 Hz a single frame loads as 22050 copies.
  s = Load(Ramp(1, 1));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frameCount, 22050);
  // A very high rate turns a few frames into less than one output frame.
  EXPECT_EQ(Load(Ramp(4000000000u, 100)), nullptr);

  // The stream entry takes a smaller ceiling.
  Bytes bytes = Ramp(11025, 10).Build();
  FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  EXPECT_EQ(LoadWavStream(f, 19), nullptr);
  rewind(f);
  SoundPtr exact(LoadWavStream(f, 20));
  fclose(f);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->frameCount, 20);
}

// The one limit: at most kMaxSoundFrames after conversion, judged from the header before a sample
// is converted. A 10 KB file at 1 Hz used to take 1.7 GB on its way to being accepted.
TEST_F(WavLoaderTest, SoundsLongerThanTheLimitAfterConversionAreRefused) {
  Wav tiny;
  tiny.sampleRate = 1;
  tiny.bits = 8;
  tiny.data = Bytes(10000, 0x80);  // 10000 frames: 220 million at 22050 Hz
  EXPECT_EQ(Load(tiny), nullptr);
  // 1522 frames at 1 Hz are 33,560,100 output frames, just above 2^25.
  tiny.data = Bytes(1522, 0x80);
  EXPECT_EQ(Load(tiny), nullptr);
  static_assert(kMaxSoundFrames == 1 << 25);
}

// A data chunk that claims more than the file holds is refused however its claim compares with the
// limit; a file cut short of frames that no output frame selects is refused too.
TEST_F(WavLoaderTest, DataShorterThanItsChunkIsRefusedAtEveryRate) {
  for (uint32_t rate : {22050u, 44100u, 8000u}) {
    SCOPED_TRACE(rate);
    Wav claims = Ramp(rate, 100);
    claims.dataSize = 1 << 24;  // 8 million frames of 16-bit mono, within the limit
    EXPECT_EQ(Load(claims), nullptr);
    claims.dataSize = 202;  // one frame more than present
    EXPECT_EQ(Load(claims), nullptr);
    claims.dataSize = 200;
    EXPECT_NE(Load(claims), nullptr);
  }
}

// Only regular files are opened: a FIFO without a writer used to block the open for ever.
TEST_F(WavLoaderTest, FifosAndDevicesAreRefusedWithoutWaiting) {
  const std::string fifo = dir_.File("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    auto load = std::async(std::launch::async, [&] { return SoundPtr(LoadWav(path.c_str())); });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "LoadWav blocks";
      close(open(path.c_str(), O_WRONLY | O_NONBLOCK));  // a writer lets a blocked open go on
    }
    EXPECT_EQ(load.get(), nullptr);
  }
}

// --- Files written by sox ------------------------------------------------------------------------

bool HaveSox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

// Integer sample n of a known pattern at a width: distinct, spanning the range, both signs.
int64_t PatternValue(int n, uint32_t bits) {
  const int64_t range = int64_t{1} << bits;
  const int64_t v = (static_cast<int64_t>(n) * 2654435761LL) % range;
  return bits == 8 ? v : v - range / 2;  // 8-bit WAV samples are unsigned
}

float Expected(int64_t v, uint32_t bits) {
  switch (bits) {
    case 8: return (static_cast<float>(v) - 127.5f) / 127.5f;
    case 16: return static_cast<float>(v) / 32767.5f;
    case 24: return static_cast<float>(v) / 8388607.5f;
    default: return static_cast<float>(v) / 2147483648.0f;
  }
}

TEST_F(WavLoaderTest, SoxFilesOfEveryWidthLayoutAndRateLoad) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
  constexpr int kFrames = 3001;
  for (uint32_t bits : {8u, 16u, 24u, 32u}) {
    for (uint32_t channels : {1u, 2u}) {
      std::vector<int64_t> values;
      for (int n = 0; n < kFrames * static_cast<int>(channels); ++n) values.push_back(PatternValue(n, bits));
      const std::string raw = dir_.Write("in.raw", Samples(values, static_cast<int>(bits)));
      for (uint32_t rate : {11025u, 22050u, 44100u, 48000u}) {
        const std::string wav = dir_.File("sox.wav");
        // Same width in and out and no dither: sox copies the integers into a plain PCM WAV.
        const std::string command = "sox -D -t raw -e " + std::string(bits == 8 ? "unsigned" : "signed") +
                                    " -b " + std::to_string(bits) + " -c " + std::to_string(channels) +
                                    " -r " + std::to_string(rate) + " '" + raw + "' -t wavpcm '" + wav + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        SoundPtr s(LoadWav(wav.c_str()));
        const std::string what = std::to_string(bits) + " bits, " + std::to_string(channels) + " ch, " +
                                 std::to_string(rate) + " Hz";
        ASSERT_NE(s, nullptr) << what;
        const double ratio = rate / 22050.0;
        const int frames = static_cast<int>(kFrames / ratio);
        ASSERT_EQ(s->frameCount, frames) << what;
        const auto r = static_cast<float>(ratio);
        for (int i = 0; i < frames; ++i) {
          const auto j = static_cast<int>(static_cast<double>(i) * r);
          const int64_t left = PatternValue(j * static_cast<int>(channels), bits);
          const int64_t right = channels == 2 ? PatternValue(j * 2 + 1, bits) : left;
          ASSERT_EQ(s->samples[2 * i], Expected(left, bits)) << what << " frame " << i;
          ASSERT_EQ(s->samples[2 * i + 1], Expected(right, bits)) << what << " frame " << i;
        }
      }
    }
  }
}

TEST_F(WavLoaderTest, SoxExtensibleHeadersAreRefused) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
  // sox's default WAV writer uses the extensible format tag for 24-bit data.
  const std::string wav = dir_.File("ext.wav");
  ASSERT_EQ(std::system(("sox -n -r 22050 -b 24 -c 1 '" + wav + "' synth 0.01 sine 440").c_str()), 0);
  EXPECT_EQ(LoadWav(wav.c_str()), nullptr);
}

}  // namespace
