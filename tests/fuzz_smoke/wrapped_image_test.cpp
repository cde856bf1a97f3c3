// fuzz_vm's wrapped input form: records behind a fixed, well-formed header; raw inputs unchanged.
#include "wrapped_image.h"

#include <gtest/gtest.h>

#include "image_format.h"

namespace renv::fuzz {
namespace {

TEST(WrappedImage, RecordsGetTheFixedHeaderAndALastPartialRecordIsPadded) {
  std::vector<uint8_t> input = {kWrappedMode};
  // Each byte holds its one-based position in the record, so a decoded value shows which offsets
  // it came from.
  for (int i = 0; i < 24; ++i) input.push_back(static_cast<uint8_t>(i + 1));
  input.push_back(0x21);  // one byte of a second record
  std::vector<uint8_t> image = ImageForInput(input);

  tools::DecodeResult decoded = tools::DecodeImage(image);
  ASSERT_TRUE(decoded.image) << decoded.error;
  EXPECT_EQ(decoded.consumed, image.size());
  ASSERT_EQ(decoded.image->strings.size(), kWrappedStrings.size());
  for (size_t i = 0; i < kWrappedStrings.size(); ++i) EXPECT_EQ(decoded.image->strings[i], kWrappedStrings[i]);
  ASSERT_EQ(decoded.image->instructions.size(), 2u);
  EXPECT_EQ(decoded.image->instructions[0].opcode, 0x0201);
  // Bytes 16 to 23 of the record hold 0x11 to 0x18 and are read low byte first, just as bytes 0
  // and 1 (0x01, 0x02) give opcode 0x0201.
  EXPECT_EQ(decoded.image->instructions[0].b, 0x1817161514131211ull);
  // The lone 0x21 is the opcode's low byte; zero padding supplies the high byte and all of b.
  EXPECT_EQ(decoded.image->instructions[1].opcode, 0x21);
  EXPECT_EQ(decoded.image->instructions[1].b, 0u);
  ASSERT_EQ(decoded.image->lines.size(), 1u);
  ASSERT_EQ(decoded.image->files.size(), 1u);
}

TEST(WrappedImage, OnlyTheModeByteWrapsAndNothingIsAnEmptyProgram) {
  std::vector<uint8_t> raw = {0xFD, 1, 2, 3};
  EXPECT_EQ(ImageForInput(raw), raw);
  EXPECT_TRUE(ImageForInput({}).empty());

  // With no record bytes after it, the mode byte still yields an image that decodes, whereas empty
  // input yields no bytes at all.
  std::vector<uint8_t> modeOnly = {kWrappedMode};
  tools::DecodeResult decoded = tools::DecodeImage(ImageForInput(modeOnly));
  ASSERT_TRUE(decoded.image) << decoded.error;
  EXPECT_TRUE(decoded.image->instructions.empty());
}

}  // namespace
}  // namespace renv::fuzz
