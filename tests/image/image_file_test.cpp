// Image files: alpha conversions on load and save through real PNG files on disk, the other
// decoders, and refusals (missing, garbage, oversized, unwritable).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostile_files.h"
#include "image/decoder_guard.h"
#include "image/stb_codec.h"
#include "image_test_util.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

std::string TempPath(const char* name) {
  return testing::TempDir() + "renv_image_" + std::to_string(getpid()) + "_" + name;
}

// A PNG with exactly these R, G, B, A bytes, as another program would write it.
std::vector<uint8_t> EncodeRgbaPng(const std::vector<uint8_t>& rgba, int w, int h) {
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &length);
  std::vector<uint8_t> bytes(png, png + length);
  STBIW_FREE(png);
  return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

}  // namespace

TEST(ImageFile, LoadConvertsByteOrderAndAlpha) {
  // Pixels: opaque (R=1,G=2,B=3,A=255), A=254, A=200, A=1, A=0.
  const std::vector<uint8_t> rgba = {1, 2, 3, 255, 10, 20, 30, 254, 40, 50, 60, 200,
                                     70, 80, 90, 1, 100, 110, 120, 0};
  const std::string path = TempPath("load.png");
  WriteFile(path, EncodeRgbaPng(rgba, 5, 1));
  ImagePtr image(IMG_Load(path.c_str()));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(image->buffer[0], 0x80010203u);  // 255 -> 128
  EXPECT_EQ(image->buffer[1], 0x7F0A141Eu);  // 254 -> 127
  EXPECT_EQ(image->buffer[2], 0x6428323Cu);  // 200 -> 100
  EXPECT_EQ(image->buffer[3], 0x0046505Au);  // 1 -> 0
  EXPECT_EQ(image->buffer[4], 0x00646E78u);
  EXPECT_EQ(image->hasAlpha, 1);
  EXPECT_EQ(image->cellAlpha[0], 1);
  EXPECT_EQ(image->colorKeyOn, 0);
  EXPECT_EQ(image->cells, 1);
  std::remove(path.c_str());
}

TEST(ImageFile, FullyOpaqueFileHasNoAlpha) {
  const std::vector<uint8_t> rgba = {9, 8, 7, 255, 6, 5, 4, 255};
  ImagePtr image(IMG_LoadFromMemory(EncodeRgbaPng(rgba, 1, 2)));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hasAlpha, 0);
  EXPECT_EQ(image->cellAlpha[0], 0);
  EXPECT_EQ(image->buffer[0], 0x80090807u);
  EXPECT_EQ(image->buffer[1], 0x80060504u);
}

TEST(ImageFile, SaveThenLoadRoundTripsThroughADiskFile) {
  // File alpha 255 -> 128 -> 255, 200 -> 100 -> 200, 1 -> 0 -> 0.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 200, 0, 0, 255, 1};
  const std::string first = TempPath("first.png"), second = TempPath("second.bmp");
  WriteFile(first, EncodeRgbaPng(rgba, 3, 1));
  ImagePtr loaded(IMG_Load(first.c_str()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->buffer[0] >> 24, 128u);
  EXPECT_EQ(loaded->buffer[1] >> 24, 100u);
  EXPECT_EQ(loaded->buffer[2] >> 24, 0u);
  // The name's extension does not matter: the file is a PNG.
  ASSERT_EQ(IMG_Save(loaded.get(), second.c_str()), 1);
  ImagePtr again(IMG_Load(second.c_str()));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->buffer[0], 0x80FF0000u);
  EXPECT_EQ(again->buffer[1], 0x6400FF00u);
  EXPECT_EQ(again->buffer[2], 0x000000FFu);

  std::FILE* f = std::fopen(second.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char signature[8] = {};
  ASSERT_EQ(std::fread(signature, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(signature + 1), 3), "PNG");
  std::remove(first.c_str());
  std::remove(second.c_str());
}

TEST(ImageFile, SaveStoresAlphaDoubledOrFull) {
  ImagePtr image = MakeImage(4, 1, 0);
  image->buffer[0] = 0x80102030;  // 128 -> 255
  image->buffer[1] = 0x7F102030;  // 127 -> 254
  image->buffer[2] = 0x01102030;  // 1 -> 2
  image->buffer[3] = 0xC0102030;  // out of scale 192 -> 384, kept to 8 bits: 128
  const std::string path = TempPath("alpha.png");
  ASSERT_EQ(IMG_Save(image.get(), path.c_str()), 1);
  ImagePtr back(IMG_Load(path.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->buffer[0], 0x80102030u);
  EXPECT_EQ(back->buffer[1], 0x7F102030u);
  EXPECT_EQ(back->buffer[2], 0x01102030u);
  EXPECT_EQ(back->buffer[3], 0x40102030u);
  std::remove(path.c_str());
}

TEST(ImageFile, DecodesTheOtherFormats) {
  const std::string dir = RENV_IMAGE_SEEDS;
  ImagePtr bmp(IMG_Load((dir + "/tiny.bmp").c_str()));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width, 5);
  EXPECT_EQ(bmp->height, 3);
  EXPECT_EQ(bmp->buffer[0], 0x80FFFF00u);  // yellow
  EXPECT_EQ(bmp->buffer[1], 0x80008000u);  // green
  EXPECT_EQ(bmp->hasAlpha, 0);

  ImagePtr gif(IMG_Load((dir + "/tiny.gif").c_str()));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 6);
  EXPECT_EQ(Px(gif.get(), 3, 2), 0x80000000u);
  EXPECT_EQ(Px(gif.get(), 0, 0), 0x80FFFFFFu);

  ImagePtr jpeg(IMG_Load((dir + "/tiny.jpg").c_str()));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 8);
  EXPECT_EQ(jpeg->hasAlpha, 0);
  EXPECT_GT(jpeg->buffer[0] >> 16 & 0xFF, 200u);  // red at the top (lossy: not bit exact)
}

TEST(ImageFile, FailuresAreNullOrZero) {
  EXPECT_EQ(IMG_Load(TempPath("missing.png").c_str()), nullptr);
  EXPECT_EQ(IMG_Load(nullptr), nullptr);
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  EXPECT_EQ(IMG_LoadFromMemory(garbage), nullptr);
  EXPECT_EQ(IMG_LoadFromMemory({}), nullptr);
  // A TGA-like header is not one of the accepted formats.
  const std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4};
  EXPECT_EQ(IMG_LoadFromMemory(tga), nullptr);
  const std::string empty = TempPath("empty.png");
  WriteFile(empty, {});
  EXPECT_EQ(IMG_Load(empty.c_str()), nullptr);
  std::remove(empty.c_str());

  ImagePtr image = MakeImage(2, 2, 0x80000000);
  EXPECT_EQ(IMG_Save(image.get(), "/nonexistent-dir/x.png"), 0);
  EXPECT_EQ(IMG_Save(nullptr, TempPath("null.png").c_str()), 0);
  // A full disk: the file opens but the write fails, which must not be reported as success.
  if (std::FILE* full = std::fopen("/dev/full", "wb")) {
    std::fclose(full);
    EXPECT_EQ(IMG_Save(image.get(), "/dev/full"), 0);
  }
}

TEST(ImageFile, OversizedHeadersAreRefusedBeforeDecoding) {
  std::vector<uint8_t> png = EncodeRgbaPng({1, 2, 3, 255}, 1, 1);
  // IHDR width and height sit at bytes 16..23, big-endian.
  auto setSize = [&png](uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) {
      png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
      png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
  };
  setSize(8193, 8192);  // just over 2^26 pixels, the most an image may have
  EXPECT_EQ(IMG_LoadFromMemory(png), nullptr);
  setSize(1025, 65536);
  EXPECT_EQ(IMG_LoadFromMemory(png), nullptr);
  setSize(0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(IMG_LoadFromMemory(png), nullptr);
  setSize(1, 1);
  ImagePtr ok(IMG_LoadFromMemory(png));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->buffer[0], 0x80010203u);
}

TEST(ImageFile, FilesLoadUpToTheLimitOfCreatedImages) {
  // 4097 x 4096 is more than 2^24 pixels, which files were once held to, and within 2^26.
  const hostile::Bytes png = hostile::PngOfZeros(4097, 4096, 0, size_t{4097 + 1} * 4096);
  ImagePtr image(IMG_LoadFromMemory(png));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 4097);
  EXPECT_EQ(image->height, 4096);
  EXPECT_EQ(Px(image.get(), 4096, 4095), 0x80000000u);
  ImagePtr created = MakeImage(4097, 4096, 0);
  EXPECT_TRUE(created);
}

TEST(ImageFile, ValidFilesDecodeToTheSamePixelsAsBefore) {
  // FNV-1a of the decoded pixels, taken with the decoder before its input checks and memory
  // budget were added; every format and its common variants. The PIC files and rgba8.png hold
  // the same picture.
  struct Case {
    const char* file;
    int width, height, hasAlpha;
    uint64_t checksum;
  };
  const Case cases[] = {
      {"bilevel.png", 37, 23, 0, 0x26fce7b416d1efde},   {"bmp1.bmp", 37, 23, 0, 0x26fce7b416d1efde},
      {"bmp24.bmp", 37, 23, 0, 0x628fa647d8fccabc},     {"bmp32_alpha.bmp", 37, 23, 1, 0xf76294c4597d5783},
      {"bmp4.bmp", 37, 23, 0, 0x1ea6f31adf7d1687},      {"bmp8.bmp", 37, 23, 0, 0x8621dbea2dd6a12c},
      {"gif.gif", 37, 23, 0, 0xea02bfe22b5230cb},       {"gif_interlaced.gif", 37, 23, 0, 0xea02bfe22b5230cb},
      {"gif_transparent.gif", 37, 23, 1, 0x29e2d88b5c2beab1}, {"grey8.png", 37, 23, 0, 0x7e7c1112d1a87b34},
      {"grey_alpha.png", 37, 23, 1, 0x8894268ada2fe776}, {"hdr_flat.hdr", 6, 23, 0, 0xbfb3a9a0c2874685},
      {"hdr_rle.hdr", 37, 23, 0, 0xc5880f5e2c78629d},   {"interlaced.png", 37, 23, 1, 0x3c67b04787204517},
      {"j420.jpg", 37, 23, 0, 0x1fa115cb2b8f8f65},      {"j422_restart.jpg", 37, 23, 0, 0xf767859f47a31e17},
      {"j444.jpg", 37, 23, 0, 0xfda6d2dc42373119},      {"jcmyk.jpg", 37, 23, 0, 0xab9aaa5784f1dc9a},
      {"jgrey.jpg", 37, 23, 0, 0x217b2fa7b195a7de},     {"jprog.jpg", 37, 23, 0, 0x88c7974b6a5fed5d},
      {"jprog_grey.jpg", 37, 23, 0, 0x217b2fa7b195a7de}, {"jq100.jpg", 37, 23, 0, 0x8119ef4f664b3be6},
      {"palette.png", 37, 23, 1, 0x526720439abcdbae},   {"pic_raw.pic", 37, 23, 1, 0x3c67b04787204517},
      {"pic_rle.pic", 37, 23, 1, 0x3c67b04787204517},   {"psd16.psd", 37, 23, 1, 0x17d331d17d875b87},
      {"psd_raw.psd", 37, 23, 1, 0xbc216e272c1e22e9},   {"psd_rle.psd", 37, 23, 1, 0xbc216e272c1e22e9},
      {"rgb8.png", 37, 23, 0, 0x267b6f839f4f15eb},      {"rgba16.png", 37, 23, 1, 0x5952d455fb0c6bea},
      {"rgba8.png", 37, 23, 1, 0x3c67b04787204517},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ImagePtr image(IMG_Load((std::string(RENV_IMAGE_TEST_DATA) + "/valid/" + c.file).c_str()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->hasAlpha, c.hasAlpha);
    uint64_t hash = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(image->buffer);
    for (size_t i = 0; i < size_t{4} * image->width * image->height; ++i) {
      hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    EXPECT_EQ(hash, c.checksum);
  }
}

TEST(ImageFile, FailedSaveLeavesThePreviousFile) {
  char dirTemplate[] = "/tmp/renv_save_XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate, path = dir + "/picture.png";
  ImagePtr small = MakeImage(2, 2, 0x80102030);
  ASSERT_EQ(IMG_Save(small.get(), path.c_str()), 1);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ImagePtr noisy = MakeImage(64, 64, 0);
  std::mt19937 rng(7);
  FillRandom(noisy.get(), rng, 128);
  // The second save runs under a file size limit its PNG exceeds (as a full disk would stop it).
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(IMG_Save(noisy.get(), path.c_str()) == 0 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed save reported success";
  ImagePtr kept(IMG_Load(path.c_str()));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->width, 2);
  EXPECT_EQ(kept->buffer[3], 0x80102030u);
  // A save that succeeds replaces the file and keeps its permissions; a link is followed.
  const std::string link = dir + "/link.png";
  ASSERT_EQ(symlink("picture.png", link.c_str()), 0);
  ASSERT_EQ(IMG_Save(noisy.get(), link.c_str()), 1);
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ImagePtr replaced(IMG_Load(path.c_str()));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->width, 64);
  // Nothing else is left in the directory.
  std::remove(link.c_str());
  std::remove(path.c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "a temporary file was left behind";
}

TEST(ImageFile, JpegWithOversizedHuffmanTableIsRefused) {
  // A fuzzer-found JPEG whose DHT declares thousands of symbols: the decoder would write past
  // its 256-entry tables. It must be a failed load.
  const std::string path = std::string(RENV_IMAGE_TEST_DATA) + "/jpeg_dht_overflow.jpg";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_FALSE(img::JpegSafeToDecode(bytes));
  EXPECT_EQ(IMG_LoadFromMemory(bytes), nullptr);
  // Reading the header alone builds the tables too: the guard stands in front of that as well.
  int width = 0, height = 0;
  EXPECT_FALSE(img::DecodedSize(bytes, &width, &height));
  EXPECT_EQ(IMG_Load(path.c_str()), nullptr);

  // A table that runs past its segment is read on, as the decoder does: counts 0x01 x 16 plus
  // a segment length that covers only part of them still adds up beyond 256 here.
  std::vector<uint8_t> truncated = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x03, 0x00};
  truncated.insert(truncated.end(), 16, 0x20);  // 16 * 32 = 512 symbols
  EXPECT_FALSE(img::JpegSafeToDecode(truncated));
  // Fill bytes before the start-of-image marker still make a JPEG to the decoder.
  truncated.insert(truncated.begin(), 3, 0xFF);
  EXPECT_FALSE(img::JpegSafeToDecode(truncated));
  EXPECT_EQ(IMG_LoadFromMemory(truncated), nullptr);
  // Sound tables and other formats pass.
  std::vector<uint8_t> sound = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x15, 0x00};
  sound.insert(sound.end(), {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 9});
  EXPECT_TRUE(img::JpegSafeToDecode(sound));
  EXPECT_TRUE(img::JpegSafeToDecode(EncodeRgbaPng({1, 2, 3, 255}, 1, 1)));
  const std::string seeds = RENV_IMAGE_SEEDS;
  ImagePtr jpeg(IMG_Load((seeds + "/tiny.jpg").c_str()));
  EXPECT_TRUE(jpeg);
}
