#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "font/smoothing.h"
#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace {

struct FontDeleter {
  void operator()(BitmapFont* f) const { BF_Free(f); }
};
using FontPtr = std::unique_ptr<BitmapFont, FontDeleter>;

uint32_t SheetAlpha(const BitmapFont* font, int x, int y) {
  return font->image->buffer[y * font->image->width + x] >> 24;
}

// Alpha of box pixel (x, y) of code's glyph, 0 <= x < 8, 0 <= y < 12.
uint32_t GlyphAlpha(const BitmapFont* font, unsigned code, int x, int y) {
  const int i = static_cast<int>(code) - 32;
  return SheetAlpha(font, (i % 16) * 16 + 4 + x, (i / 16) * 24 + 4 + y);
}

// The glyph's box as text, '#' for opaque, '+' for partial, '.' for transparent.
std::string Picture(const BitmapFont* font, unsigned code) {
  std::string out;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t a = GlyphAlpha(font, code, x, y);
      out += a == 128 ? '#' : a == 0 ? '.' : '+';
    }
    out += '\n';
  }
  return out;
}

TEST(DefaultFont, SheetLayoutAndMetrics) {
  FontPtr font(BF_CreateDefault());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->image->width, 256);
  EXPECT_EQ(font->image->height, 336);
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->image->hasAlpha, 1);
  for (const AbcWidth& m : font->abc) {
    EXPECT_EQ(m.a, 0);
    EXPECT_GE(m.b, 0);
    EXPECT_EQ(m.b + m.c, 8);
  }
  EXPECT_EQ(font->abc[0].b, 0);  // the space has no ink
  EXPECT_EQ(BF_Width(font.get(), "abc"), 24);
  EXPECT_EQ(BF_Width(font.get(), "\x80\xE9\xFF"), 24);
}

TEST(DefaultFont, InkStaysInsideTheGlyphBoxes) {
  FontPtr font(BF_CreateDefault());
  for (int y = 0; y < 336; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int cx = x % 16, cy = y % 24;
      if (cx >= 4 && cx < 12 && cy >= 4 && cy < 16) continue;
      ASSERT_EQ(SheetAlpha(font.get(), x, y), 0u) << x << ", " << y;
    }
  }
}

TEST(DefaultFont, GlyphsHaveTheirShapes) {
  FontPtr font(BF_CreateDefault());
  // After smoothing, straight strokes stay opaque and inner corners get partial alphas
  // (the pixel above the crossbar beside the stem: 128 0 0 / 128 0 0 / 128 128 128 gives 40).
  EXPECT_EQ(GlyphAlpha(font.get(), 'H', 2, 4), 40u);
  EXPECT_EQ(Picture(font.get(), 'H'),
            "........\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#+..+#.\n"
            ".######.\n"
            ".#+..+#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            "........\n"
            "........\n");
  std::string blank;
  for (int y = 0; y < 12; ++y) blank += "........\n";
  EXPECT_EQ(Picture(font.get(), ' '), blank);
  // Every printable ASCII character and every Windows-1252 letter has ink; the space and the
  // no-break space have none.
  for (unsigned code = 33; code < 256; ++code) {
    if (code == 127 || code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 ||
        code == 0x9D || code == 0xA0 || code == 0xAD) {
      continue;
    }
    bool ink = false;
    for (int y = 0; y < 12 && !ink; ++y) {
      for (int x = 0; x < 8 && !ink; ++x) ink = GlyphAlpha(font.get(), code, x, y) == 128;
    }
    EXPECT_TRUE(ink) << "code " << code;
  }
}

TEST(DefaultFont, SheetEqualsTheRawGlyphsSmoothedWhole) {
  // The sheet is built from glyphs the compiler smoothed one by one; it must be bit for bit the
  // sheet of raw glyphs (opaque white ink at (4, 4) in each 16 x 24 cell) smoothed as a whole.
  constexpr std::array<uint8_t, 12> kRows[224] = {
#include "font/default_font_glyphs.inc"
  };
  std::vector<uint32_t> raw(256 * 336, 0);
  for (int i = 0; i < 224; ++i) {
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (kRows[i][static_cast<size_t>(y)] & (0x80u >> x))
          raw[static_cast<size_t>(((i / 16) * 24 + 4 + y) * 256 + (i % 16) * 16 + 4 + x)] = 0x80FFFFFFu;
      }
    }
  }
  renv::font::SmoothAlpha(raw, 256, 336);
  FontPtr font(BF_CreateDefault());
  ASSERT_NE(font, nullptr);
  int differing = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (font->image->buffer[i] != raw[i] && differing++ < 5)
      ADD_FAILURE() << "pixel " << i % 256 << ", " << i / 256 << ": " << std::hex
                    << font->image->buffer[i] << " instead of " << raw[i];
  }
  EXPECT_EQ(differing, 0);
}

TEST(DefaultFont, WritesWhiteTextWithSmoothedEdges) {
  FontPtr font(BF_CreateDefault());
  Image* target = IMG_Create(64, 32, 0x80000000u);
  int32_t x = 2, y = 3;
  BF_Write(font.get(), target, "Hi", &x, &y, 0x80FFFFFFu);
  EXPECT_EQ(x, 18);
  // The left stem of H: box column 1, rows 1..9, drawn at pen (2, 3).
  for (int row = 1; row <= 9; ++row) EXPECT_EQ(target->buffer[(3 + row) * 64 + 3], 0x80FFFFFFu);
  EXPECT_EQ(target->buffer[3 * 64 + 3], 0x80000000u);
  // Red text tints the white ink: (255 * 255) >> 8 = 254.
  x = 2;
  y = 18;
  BF_Write(font.get(), target, "H", &x, &y, 0x80FF0000u);
  EXPECT_EQ(target->buffer[(18 + 5) * 64 + 3], 0x80FE0000u);
  IMG_Free(target);
}

}  // namespace
