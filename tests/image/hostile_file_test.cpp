// Files built to hang, flood or poison the decoder: each must be a failed load that returns at
// once, within a small multiple of the memory its header declares, and the same every time.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "hostile_files.h"
#include "image/decoder_guard.h"
#include "image_test_util.h"

namespace {

hostile::Bytes ReadTestFile(const std::string& name) {
  std::ifstream in(std::string(RENV_IMAGE_TEST_DATA) + "/" + name, std::ios::binary);
  return hostile::Bytes(std::istreambuf_iterator<char>(in), {});
}

// A line "Name:  value kB" of /proc/self/status.
long StatusKiB(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// Decodes in a child process, whose peak resident memory is reset first (so that nothing the
// test process did before counts), and returns how far the peak rose during the load in MiB
// (at most 127), or -1 if the child did not exit normally; *loaded tells whether the load gave
// an image.
int DecodePeakGrowthMiB(const hostile::Bytes& bytes, bool* loaded) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKiB("VmRSS");
    Image* image = IMG_LoadFromMemory(bytes);
    const long growth = (StatusKiB("VmHWM") - before) / 1024;
    if (before < 0 || growth < 0) _exit(127);
    _exit(static_cast<int>(growth < 127 ? growth : 127) | (image ? 128 : 0));
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  *loaded = (WEXITSTATUS(status) & 128) != 0;
  return WEXITSTATUS(status) & 127;
}

}  // namespace

TEST(HostileFile, TruncatedRunLengthHdrIsRefused) {
  const hostile::Bytes hdr = hostile::TruncatedRleHdr();
  ASSERT_EQ(hdr.size(), 51u);
  EXPECT_FALSE(img::HdrSafeToDecode(hdr));
  EXPECT_EQ(IMG_LoadFromMemory(hdr), nullptr);
  // The same scanline complete (each channel one run of 16) still decodes.
  hostile::Bytes whole = hdr;
  for (int channel = 0; channel < 4; ++channel) hostile::Append(whole, {128 + 16, 0x80});
  for (int row = 1; row < 16; ++row) {
    hostile::Append(whole, {0x02, 0x02, 0x00, 0x10});
    for (int channel = 0; channel < 4; ++channel) hostile::Append(whole, {128 + 16, 0x80});
  }
  EXPECT_TRUE(img::HdrSafeToDecode(whole));
  ImagePtr image(IMG_LoadFromMemory(whole));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 16);
  // A literal run of length 0 inside the file is refused as well, as later decoders do.
  hostile::Bytes zeroRun = hdr;
  hostile::Append(zeroRun, {0x00, 128 + 16, 0x80});
  EXPECT_FALSE(img::HdrSafeToDecode(zeroRun));
}

TEST(HostileFile, JpegScanCountsAreBounded) {
  struct Case {
    uint16_t width, height;
    int scans;
    bool progressive, loads;
  };
  const Case cases[] = {
      {4096, 4096, 1000, false, false},  // 11 KB, a full decode per empty scan
      {4096, 4096, 2, false, false},     // a grey baseline picture has exactly one scan
      {64, 48, 1, false, true},
      {4096, 4096, 33, true, false},  // over 32 per component
      {64, 48, 32, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scans) + (c.progressive ? " progressive" : " baseline"));
    const hostile::Bytes jpeg = hostile::JpegOfEmptyScans(c.width, c.height, c.scans, c.progressive);
    EXPECT_EQ(img::JpegSafeToDecode(jpeg), c.loads);
    ImagePtr image(IMG_LoadFromMemory(jpeg));
    EXPECT_EQ(image != nullptr, c.loads);
    if (image) {
      EXPECT_EQ(image->buffer[0], 0x80808080u);  // all-zero coefficients: mid grey
    }
  }
}

TEST(HostileFile, PngInflatingFarPastItsHeaderFailsWithinItsBudget) {
  // 1 x 1 RGBA (5 bytes of image data) whose data inflates to 512 MiB from a 3 MB file.
  const hostile::Bytes bomb = hostile::PngOfZeros(1, 1, 6, size_t{512} << 20);
  bool loaded = true;
  const int growth = DecodePeakGrowthMiB(bomb, &loaded);
  ASSERT_GE(growth, 0) << "the decoding child did not exit";
  EXPECT_FALSE(loaded);
  EXPECT_LT(growth, 32) << "MiB";
  // A few extra inflated bytes beyond the picture are tolerated, as before.
  ImagePtr small(IMG_LoadFromMemory(hostile::PngOfZeros(1, 1, 6, 5 + 1000)));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->buffer[0], 0u);
}

TEST(HostileFile, EmptyPngDataChunksAreAccepted) {
  // An empty IDAT chunk is valid PNG; before any data has arrived the decoder copies its zero
  // bytes into a buffer it has not allocated yet.
  const hostile::Bytes png = hostile::PngOfZeros(2, 1, 6, 1 + 8);
  const size_t idat = 8 + 25;  // signature, then the IHDR chunk
  hostile::Bytes withEmpty(png.begin(), png.begin() + idat);
  hostile::AppendPngChunk(withEmpty, "IDAT", {});
  withEmpty.insert(withEmpty.end(), png.begin() + idat, png.end());
  ImagePtr image(IMG_LoadFromMemory(withEmpty));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->buffer[1], 0u);

  hostile::Bytes onlyEmpty(png.begin(), png.begin() + idat);
  hostile::AppendPngChunk(onlyEmpty, "IDAT", {});
  hostile::AppendPngChunk(onlyEmpty, "IEND", {});
  EXPECT_FALSE(ImagePtr(IMG_LoadFromMemory(onlyEmpty)));
}

TEST(HostileFile, PicWhoseHeaderNoReaderAcceptsGetsOnlyTheFixedAllowance) {
  // A 144-byte PIC declaring 32179 x 15154 pixels, whose first packet is not one the size reader
  // accepts. The size it read on the way must not become the decode's budget: the decoder would
  // then fill a 1.9 GB picture before finding the data missing.
  hostile::Bytes pic = {0x53, 0x80, 0xF6, 0x34};
  pic.resize(88, 0);
  const hostile::Bytes tagAndSize = {0x50, 0x49, 0x43, 0x54, 0x7D, 0xB3, 0x3B, 0x32};  // "PICT", size
  pic.insert(pic.end(), tagAndSize.begin(), tagAndSize.end());
  pic.resize(pic.size() + 8, 0);  // ratio, fields, padding
  const hostile::Bytes packet = {0x00, 0x9A, 0x00, 0xF0};  // a last packet of 154 bits
  pic.insert(pic.end(), packet.begin(), packet.end());
  pic.resize(144, 1);
  bool loaded = true;
  const int growth = DecodePeakGrowthMiB(pic, &loaded);
  ASSERT_GE(growth, 0) << "the decoding child did not exit";
  EXPECT_FALSE(loaded);
  EXPECT_LT(growth, 32) << "MiB";
}

TEST(HostileFile, JpegTablesMustBeDefinedByTheFileItself) {
  const hostile::Bytes valid = ReadTestFile("valid/j444.jpg");
  const hostile::Bytes progressive = ReadTestFile("valid/jprog.jpg");
  ASSERT_GT(valid.size(), 500u);
  ASSERT_GT(progressive.size(), 500u);
  const hostile::Bytes noQuant = hostile::JpegWithout(valid, 0xDB);
  const hostile::Bytes noHuffman = hostile::JpegWithout(valid, 0xC4);
  const hostile::Bytes progressiveNoQuant = hostile::JpegWithout(progressive, 0xDB);
  ASSERT_LT(noQuant.size(), valid.size());
  ASSERT_LT(noHuffman.size(), valid.size());
  // Each load follows a successful one, whose tables the decoder used to find in freed memory.
  for (const hostile::Bytes* poisoned : {&noQuant, &noHuffman, &progressiveNoQuant}) {
    for (const hostile::Bytes* before : {&valid, &progressive}) {
      ImagePtr first(IMG_LoadFromMemory(*before));
      ASSERT_TRUE(first);
      EXPECT_FALSE(img::JpegSafeToDecode(*poisoned));
      EXPECT_EQ(IMG_LoadFromMemory(*poisoned), nullptr);
    }
  }
  // A progressive file is dequantised at its end, so tables defined after its scans are fine
  // and give the same pixels.
  const hostile::Bytes lateQuant = hostile::JpegWithSegmentsLast(progressive, 0xDB);
  ASSERT_EQ(lateQuant.size(), progressive.size());
  ImagePtr reference(IMG_LoadFromMemory(progressive));
  ImagePtr late(IMG_LoadFromMemory(lateQuant));
  ASSERT_TRUE(reference);
  ASSERT_TRUE(late);
  EXPECT_EQ(std::memcmp(reference->buffer, late->buffer, 37 * 23 * 4), 0);
  // In a baseline file the same move leaves the scans without tables.
  EXPECT_EQ(IMG_LoadFromMemory(hostile::JpegWithSegmentsLast(valid, 0xDB)), nullptr);
}

TEST(HostileFile, JpegWithHugeDcValuesDecodesTheSameEveryTime) {
  // The DC products overflow 32 bits; the decoder's arithmetic wraps instead of being undefined
  // (a sanitizer build stops here otherwise).
  const hostile::Bytes jpeg = hostile::JpegOfHugeDc();
  ImagePtr first(IMG_LoadFromMemory(jpeg));
  ImagePtr second(IMG_LoadFromMemory(jpeg));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->width, 16);
  EXPECT_EQ(std::memcmp(first->buffer, second->buffer, 16 * 8 * 4), 0);
}

TEST(HostileFile, OnlyRegularFilesAreOpened) {
  const std::string dir = testing::TempDir() + "renv_hostile_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string fifo = dir + "/pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever opens the FIFO: a blocking open would never return.
  EXPECT_EQ(IMG_Load(fifo.c_str()), nullptr);
  EXPECT_EQ(IMG_Load(dir.c_str()), nullptr);
  EXPECT_EQ(IMG_Load("/dev/zero"), nullptr);
  // Saving over a FIFO or a device is refused rather than writing into it or replacing it.
  ImagePtr image = MakeImage(2, 2, 0x80123456);
  EXPECT_EQ(IMG_Save(image.get(), fifo.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(IMG_Save(image.get(), dir.c_str()), 0);
  std::remove(fifo.c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "a save left a file behind";
}
