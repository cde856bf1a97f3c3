// Image coding: the byte layout field by field, truncation, and finding the image behind the marker.
#include "image_format.h"

#include <gtest/gtest.h>

namespace renv::tools {
namespace {

// All instruction bytes here differ, so swapped bytes or fields cannot go unnoticed. The padding
// fills six bytes after the two-byte opcode, which puts A at offset 8 of the record.
TEST(ImageFormat, EncodesTheDocumentedLayout) {
  ProgramImage image;
  image.debug = 1;
  image.lines = {{2, 7}};
  image.files = {{0, "ab"}};
  // The explicit length 2 keeps the NUL inside the string; the empty string encodes as its zero
  // length alone.
  image.strings = {"", std::string("x\0", 2)};
  image.instructions = {{0x0102, 0x030405060708ull, 0x1112131415161718ull, 0x2122232425262728ull}};
  const std::vector<uint8_t> expected = {
      1,                                                // debug flag
      1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0,               // one line entry
      1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b',     // one file entry
      2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'x', 0,       // two strings
      1, 0, 0, 0,                                       // one instruction:
      0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,   // opcode, padding
      0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,   // A
      0x28, 0x27, 0x26, 0x25, 0x24, 0x23, 0x22, 0x21};  // B
  std::vector<uint8_t> bytes = EncodeImage(image);
  EXPECT_EQ(bytes, expected);

  DecodeResult back = DecodeImage(bytes);
  ASSERT_TRUE(back.image) << back.error;
  EXPECT_EQ(back.consumed, bytes.size());
  EXPECT_EQ(EncodeImage(*back.image), bytes);
}

TEST(ImageFormat, EveryTruncationIsAnErrorAndTrailingBytesAreIgnored) {
  ProgramImage image;
  image.lines = {{0, 1}};
  image.files = {{0, "f"}};
  image.strings = {"s"};
  image.instructions.resize(2);
  std::vector<uint8_t> bytes = EncodeImage(image);
  // Starts with the empty prefix and stops one byte short of the whole image, which would decode.
  for (size_t n = 0; n < bytes.size(); ++n) {
    DecodeResult r = DecodeImage(std::span<const uint8_t>(bytes.data(), n));
    EXPECT_FALSE(r.image) << "prefix of " << n << " bytes";
    EXPECT_NE(r.error.find("truncated"), std::string::npos) << r.error;
  }
  bytes.push_back(0xAA);
  DecodeResult r = DecodeImage(bytes);
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.consumed, bytes.size() - 1);
}

TEST(ImageFormat, NegativeCountsReadAsEmptyAndHugeCountsFailWithoutAllocating) {
  // After the debug byte come the counts -1 for lines, -2 for files and -2147483520 for strings,
  // then zero instructions.
  std::vector<uint8_t> negative = {0, 0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0xff, 0xff,
                                   0x80, 0, 0, 0x80, 0, 0, 0, 0};
  DecodeResult r = DecodeImage(negative);
  ASSERT_TRUE(r.image) << r.error;
  EXPECT_TRUE(r.image->lines.empty() && r.image->files.empty() && r.image->strings.empty());

  // The instruction count at byte 13 is 2147483647 with no record behind it; at 24 bytes each they
  // would need about 48 GiB.
  std::vector<uint8_t> huge = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
  EXPECT_FALSE(DecodeImage(huge).image);

  // One string is announced, with length -1. Unlike a negative count this is an error, reported at
  // the offset where the length field begins.
  std::vector<uint8_t> negativeLength = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  r = DecodeImage(negativeLength);
  EXPECT_FALSE(r.image);
  EXPECT_EQ(r.error, "negative string length at byte 13");
}

TEST(ImageFormat, ImageStartsBehindTheFirstCompleteMarker) {
  auto bytesOf = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // A partial marker overlapping the real one must not hide it.
  std::vector<uint8_t> data = bytesOf("\x7f" "ELFQ2XBW8Q2XBW8jIMAGEQ2XBW8jSECOND");
  // The partial marker spans bytes 4 to 9 and the complete one 10 to 16, so the image starts at
  // 17. Skipping the Q at byte 10 after the mismatch would find the later marker and give 29.
  auto start = FindImageStart(data);
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, 17u);
  EXPECT_TRUE(LooksLikeExecutable(data));
  EXPECT_FALSE(FindImageStart(bytesOf("Q2XBW8 no marker")));
  // The literal is split because E is a hex digit and would otherwise extend the escape.
  EXPECT_FALSE(LooksLikeExecutable(bytesOf("\x7f" "EL")));
}

}  // namespace
}  // namespace renv::tools
