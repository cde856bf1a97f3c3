#include "font/smoothing.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace {

using renv::font::SmoothAlpha;

// A 3 x 3 buffer from alphas written row by row; the colour channels are deliberately not white
// so that the test sees the interior pixel turn white.
std::vector<uint32_t> FromAlphas(const std::array<uint32_t, 9>& alphas) {
  std::vector<uint32_t> pixels;
  for (uint32_t a : alphas) pixels.push_back(a << 24 | 0x123456u);
  return pixels;
}

TEST(Smoothing, ScaleThreeAndFilterExamples) {
  struct Case {
    const char* what;
    std::array<uint32_t, 9> alphas;
    uint32_t centre;
  } cases[] = {
      {"isolated pixel", {0, 0, 0, 0, 128, 0, 0, 0, 0}, 128},
      {"diagonal step", {0, 0, 0, 128, 128, 0, 128, 128, 128}, 104},
      {"block corner", {0, 0, 0, 0, 128, 128, 0, 128, 128}, 88},
      {"vertical edge", {0, 128, 128, 0, 128, 128, 0, 128, 128}, 128},
      {"uniform interior", {77, 77, 77, 77, 77, 77, 77, 77, 77}, 77},
      {"hole in a block", {128, 128, 128, 128, 0, 128, 128, 128, 128}, 0},
      // Out-of-scale alphas still fit a byte: 16 x 255 >> 4 = 255.
      {"full byte alphas", {255, 255, 255, 255, 255, 255, 255, 255, 255}, 255},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels = FromAlphas(c.alphas);
    const std::vector<uint32_t> before = pixels;
    SmoothAlpha(pixels, 3, 3);
    EXPECT_EQ(pixels[4], c.centre << 24 | 0x00FFFFFFu) << c.what;
    for (size_t i = 0; i < 9; ++i) {
      if (i == 4) continue;
      EXPECT_EQ(pixels[i], before[i]) << c.what << ": border pixel " << i;
    }
  }
}

TEST(Smoothing, ReadsTheAlphasAsTheyWereBeforeThePass) {
  // Two interior pixels side by side; the right one must see the left one's old alpha (0), not
  // the value the pass just wrote. Row by row: the top-left corner of a block at (2, 1).
  const uint32_t alphas[4 * 3] = {0, 0, 0, 0,  //
                                  0, 0, 128, 128,
                                  0, 0, 128, 128};
  std::vector<uint32_t> pixels;
  for (uint32_t a : alphas) pixels.push_back(a << 24 | 0xFFFFFFu);
  SmoothAlpha(pixels, 4, 3);
  EXPECT_EQ(pixels[1 * 4 + 1] >> 24, 0u);    // A B C = 0 0 0 / D E F = 0 0 128 / 0 0 128: B = H
  EXPECT_EQ(pixels[1 * 4 + 2] >> 24, 88u);   // the block corner
}

TEST(Smoothing, SmallOrMismatchedBuffersAreLeftAlone) {
  std::vector<uint32_t> pixels(6, 0x80000000u);
  SmoothAlpha(pixels, 2, 3);
  SmoothAlpha(pixels, 3, 2);
  SmoothAlpha(pixels, 3, 3);  // size does not match 3 x 3
  for (uint32_t p : pixels) EXPECT_EQ(p, 0x80000000u);
}

TEST(Smoothing, FontSheetIsSmoothedInPlaceAndKeepsItsHints) {
  Image* sheet = IMG_Create(3, 3, 0x80000000u);
  BitmapFont* font = BF_CreateEmpty(sheet);
  sheet->buffer[0] = sheet->buffer[1] = sheet->buffer[2] = 0;
  sheet->buffer[3] = sheet->buffer[6] = 0;
  BF_ApplySmoothing(font);
  EXPECT_EQ(sheet->buffer[4], 0x58FFFFFFu);  // block corner: alpha 88, white
  EXPECT_EQ(sheet->buffer[8], 0x80000000u);  // border kept
  EXPECT_EQ(sheet->hasAlpha, 0);             // not recomputed
  BF_ApplySmoothing(nullptr);
  BF_Free(font);
}

}  // namespace
