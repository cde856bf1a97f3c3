// Textured rasters: sampling positions, direction, clipping that keeps the sampling, coordinate
// clamps, the four modes bit for bit, and spans of any 32-bit length.
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "image_test_util.h"

namespace {

// A texture whose texel (x, y) is opaque with B = x and G = y, so a drawn pixel names its texel.
ImagePtr CoordinateTexture(int32_t w, int32_t h) {
  ImagePtr tex = MakeImage(w, h, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) Px(tex.get(), x, y) = 0x80000000u | y << 8 | x;
  }
  return tex;
}

int TexelRow(uint32_t p) { return p >> 8 & 0xFF; }
int TexelColumn(uint32_t p) { return p & 0xFF; }

}  // namespace

TEST(Raster, VerticalSpanSamplesFirstAndLastTexelRows) {
  ImagePtr tex = CoordinateTexture(4, 64);
  ImagePtr dst = MakeImage(8, 100, 0);
  IMG_DrawVRaster(dst.get(), tex.get(), 3, 0, 99, 0.0f, 0.0f, 0.0f, 1.0f, 0);
  EXPECT_EQ(TexelRow(Px(dst.get(), 3, 0)), 0);
  EXPECT_EQ(TexelRow(Px(dst.get(), 3, 99)), 63);
  // Rows advance monotonically, by (64 - 0.01) / 99 texels each: row y samples trunc(y * step).
  const double step = (64.0 - static_cast<double>(0.01f)) / 99.0;
  for (int y = 0; y < 100; ++y) {
    EXPECT_EQ(TexelRow(Px(dst.get(), 3, y)), static_cast<int>(y * step)) << y;
    EXPECT_EQ(TexelColumn(Px(dst.get(), 3, y)), 0);
  }
  EXPECT_EQ(Px(dst.get(), 2, 50), 0u);
  EXPECT_EQ(Px(dst.get(), 4, 50), 0u);
}

TEST(Raster, ReversedEndsKeepTheStartAtTheUpperEnd) {
  ImagePtr tex = CoordinateTexture(16, 16);
  ImagePtr down = MakeImage(4, 100, 0), up = MakeImage(4, 100, 0);
  IMG_DrawVRaster(down.get(), tex.get(), 1, 10, 90, 0.25f, 0.0f, 0.75f, 1.0f, 0);
  IMG_DrawVRaster(up.get(), tex.get(), 1, 90, 10, 0.25f, 0.0f, 0.75f, 1.0f, 0);
  for (int i = 0; i < 400; ++i) EXPECT_EQ(down->buffer[i], up->buffer[i]) << i;
  EXPECT_EQ(Px(up.get(), 1, 9), 0u);
  EXPECT_EQ(Px(up.get(), 1, 10), 0x80000003u);  // (0.25 * 15.99 = 3.9975, 0)
  EXPECT_EQ(Px(up.get(), 1, 90), 0x80000F0Bu);  // (0.75 * 15.99, 15.99)
  EXPECT_EQ(Px(up.get(), 1, 91), 0u);
}

TEST(Raster, ClippingKeepsTheUnclippedSampling) {
  ImagePtr tex = CoordinateTexture(8, 200);
  ImagePtr whole = MakeImage(4, 120, 0), clipped = MakeImage(4, 120, 0);
  IMG_SetClipRect(clipped.get(), 0, 20, 4, 80);
  IMG_DrawVRaster(whole.get(), tex.get(), 2, 0, 119, 0.1f, 0.0f, 0.9f, 1.0f, 0);
  IMG_DrawVRaster(clipped.get(), tex.get(), 2, 0, 119, 0.1f, 0.0f, 0.9f, 1.0f, 0);
  for (int y = 0; y < 120; ++y) {
    const uint32_t expected = y >= 20 && y < 100 ? Px(whole.get(), 2, y) : 0u;
    EXPECT_EQ(Px(clipped.get(), 2, y), expected) << y;
  }
  // x outside the clip columns draws nothing, however long the span.
  IMG_DrawVRaster(clipped.get(), tex.get(), 3 + 1, INT32_MIN, INT32_MAX, 0, 0, 1, 1, 0);
  IMG_DrawVRaster(clipped.get(), tex.get(), -1, 0, 119, 0, 0, 1, 1, 0);
  IMG_DrawHRaster(clipped.get(), tex.get(), 10, 0, 3, 0, 0, 1, 1, 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(clipped.get(), x, y), 0u);
  }
}

TEST(Raster, CoordinatesAreClampedAndNeverReadOutside) {
  ImagePtr tex = CoordinateTexture(4, 4);
  ImagePtr a = MakeImage(1, 10, 0), b = MakeImage(1, 10, 0);
  IMG_DrawVRaster(a.get(), tex.get(), 0, 0, 9, -3.0f, -0.5f, 7.0f, 2.0f, 0);
  IMG_DrawVRaster(b.get(), tex.get(), 0, 0, 9, 0.0f, 0.0f, 1.0f, 1.0f, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a->buffer[i], b->buffer[i]) << i;
  EXPECT_EQ(b->buffer[9], 0x80000303u);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ImagePtr c = MakeImage(1, 10, 0);
  IMG_DrawVRaster(c.get(), tex.get(), 0, 0, 9, nan, nan, nan, nan, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(c->buffer[i], 0x80000000u) << i;  // texel 0
  IMG_DrawVRaster(c.get(), tex.get(), 0, 0, 9, -inf, inf, inf, -inf, 0);
  EXPECT_EQ(c->buffer[0], 0x80000300u);
  EXPECT_EQ(c->buffer[9], 0x80000003u);
  // A span billions of pixels long: only the visible part is walked, and it stays in range.
  ImagePtr d = MakeImage(3, 16, 0);
  IMG_DrawVRaster(d.get(), tex.get(), 1, INT32_MIN, INT32_MAX, 0.0f, 0.0f, 1.0f, 1.0f, 0);
  IMG_DrawHRaster(d.get(), tex.get(), 2, INT32_MAX, INT32_MIN, 0.0f, 0.0f, 1.0f, 1.0f, 0);
  EXPECT_EQ(Px(d.get(), 1, 0), 0x80000101u);  // the middle of the texture
  EXPECT_EQ(Px(d.get(), 0, 2), 0x80000101u);
  // One pixel (equal ends) samples the start and never steps.
  ImagePtr e = MakeImage(2, 2, 0);
  IMG_DrawVRaster(e.get(), tex.get(), 1, 1, 1, 1.0f, 0.5f, 0.0f, 0.0f, 0);
  EXPECT_EQ(Px(e.get(), 1, 1), 0x80000103u);
}

TEST(Raster, FourModesBitForBit) {
  struct Case {
    uint32_t texel, dest, colour;
    uint8_t textureHasAlpha;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x80102030, 0x80FFFFFF, 0x00ABCDEF, 0, 0x80102030},  // copied as it is
      {0x40102030, 0x80FFFFFF, 0x00ABCDEF, 0, 0x40102030},  // alpha included
      {0x80102030, 0x00000000, 0x80ABCDEF, 0, 0x80ABCDEF},  // full fog: the colour alone
      {0x80FF0000, 0x00000000, 0x40000000, 0, 0x807F0000},  // half shade: (255*64) >> 7
      {0x00102030, 0x80445566, 0x00ABCDEF, 1, 0x80445566},  // transparent texel: untouched
      {0x40FFFFFF, 0x80000000, 0x00ABCDEF, 1, 0x807F7F7F},  // texel alpha 64 blends
      {0x80102030, 0x80445566, 0x00ABCDEF, 1, 0x80102030},  // opaque texel replaces
      // Shade, t = (16, 32, 48) * 96 >> 7 = (12, 24, 36), then blend with sa 64 over
      // (64, 96, 128): (38, 60, 82).
      {0x40102030, 0x80406080, 0x20000000, 1, 0x80263C52},
  };
  for (const Case& c : cases) {
    ImagePtr tex = MakeImage(1, 1, c.texel);
    tex->hasAlpha = c.textureHasAlpha;
    ImagePtr dst = MakeImage(1, 2, c.dest);
    IMG_DrawVRaster(dst.get(), tex.get(), 0, 0, 0, 0, 0, 0, 0, c.colour);
    EXPECT_EQ(Px(dst.get(), 0, 0), c.expected) << std::hex << c.texel << " " << c.colour;
    EXPECT_EQ(Px(dst.get(), 0, 1), c.dest);
    ImagePtr row = MakeImage(2, 1, c.dest);
    IMG_DrawHRaster(row.get(), tex.get(), 0, 1, 1, 0, 0, 0, 0, c.colour);
    EXPECT_EQ(Px(row.get(), 1, 0), c.expected);
    EXPECT_EQ(Px(row.get(), 0, 0), c.dest);
  }
}

TEST(Raster, HorizontalIsVerticalWithTheAxesExchanged) {
  ImagePtr tex = CoordinateTexture(32, 24);
  ImagePtr transposed = MakeImage(24, 32, 0);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) Px(transposed.get(), y, x) = 0x80000000u | x << 8 | y;
  }
  ImagePtr across = MakeImage(70, 3, 0), down = MakeImage(3, 70, 0);
  IMG_SetClipRect(across.get(), 5, 0, 60, 3);
  IMG_SetClipRect(down.get(), 0, 5, 3, 60);
  // A shade colour with equal G and B, so that exchanging the texel's G and B commutes with it.
  IMG_DrawHRaster(across.get(), tex.get(), 1, 66, 2, 0.9f, 0.2f, 0.1f, 0.7f, 0x30102020);
  IMG_DrawVRaster(down.get(), transposed.get(), 1, 66, 2, 0.2f, 0.9f, 0.7f, 0.1f, 0x30102020);
  auto swapGB = [](uint32_t p) { return (p & 0xFFFF0000u) | (p & 0xFF) << 8 | (p >> 8 & 0xFF); };
  int drawn = 0;
  for (int i = 0; i < 70; ++i) {
    const uint32_t a = Px(across.get(), i, 1), d = Px(down.get(), 1, i);
    EXPECT_EQ(a, swapGB(d)) << i;
    if (a != 0) ++drawn;
  }
  EXPECT_EQ(drawn, 60);
}

TEST(Raster, ModesMatchThePlainRulesForEveryAlpha) {
  // One texel, one pixel: every combination of texel alpha, shade alpha (out-of-scale ones
  // included, whose channels are kept to 8 bits) and random channels.
  std::mt19937 rng(5);
  auto mix = [](uint32_t d, uint32_t c, int32_t a) {
    uint32_t out = 0x80000000u;
    for (int shift : {0, 8, 16}) {
      const int32_t dc = d >> shift & 0xFF, cc = c >> shift & 0xFF;
      out |= (static_cast<uint32_t>((dc * (128 - a) + cc * a) >> 7) & 0xFF) << shift;
    }
    return out;
  };
  const uint32_t alphas[] = {0, 1, 63, 64, 127, 128, 129, 200, 255};
  for (uint32_t textureAlpha : alphas) {
    for (uint32_t shade : alphas) {
      for (uint8_t hasAlpha : {uint8_t{0}, uint8_t{1}}) {
        const uint32_t texel = textureAlpha << 24 | (rng() & 0xFFFFFF);
        const uint32_t colour = shade << 24 | (rng() & 0xFFFFFF);
        const uint32_t dest = static_cast<uint32_t>(rng());  // mt19937 yields 32 bits
        uint32_t expected = texel;
        const uint32_t t = shade == 0 ? texel : mix(texel, colour, static_cast<int32_t>(shade));
        if (!hasAlpha) {
          expected = t;
        } else {
          expected = textureAlpha == 0 ? dest : mix(dest, t, static_cast<int32_t>(textureAlpha));
        }
        ImagePtr tex = MakeImage(1, 1, texel);
        tex->hasAlpha = hasAlpha;
        ImagePtr dst = MakeImage(1, 1, dest);
        IMG_DrawHRaster(dst.get(), tex.get(), 0, 0, 0, 0, 0, 0, 0, colour);
        EXPECT_EQ(dst->buffer[0], expected) << std::hex << texel << " " << colour << " " << dest;
      }
    }
  }
}
