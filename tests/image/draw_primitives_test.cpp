// Drawing primitives: both blend rules bit for bit, where they differ, lines, outlines, polygon
// rows, the crossing list beyond 16, and clipping of coordinates anywhere in 32 bits.
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "image_test_util.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// The coordinates whose pixel differs from the background.
Points Drawn(const Image* image, uint32_t background) {
  Points drawn;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (image->buffer[y * image->width + x] != background) drawn.insert({x, y});
    }
  }
  return drawn;
}

}  // namespace

TEST(DrawPrimitives, SetAndGetPixelHonourTheClipRectangle) {
  ImagePtr image = MakeImage(10, 10, 0x80000000);
  IMG_SetClipRect(image.get(), 2, 2, 4, 4);
  IMG_SetPixel(image.get(), 1, 3, 0x12345678);
  IMG_SetPixel(image.get(), 6, 3, 0x12345678);
  IMG_SetPixel(image.get(), 2, 5, 0x12345678);  // stored as it is, no blending
  EXPECT_EQ(Drawn(image.get(), 0x80000000), (Points{{2, 5}}));
  EXPECT_EQ(Px(image.get(), 2, 5), 0x12345678u);
  uint32_t out = 7;
  EXPECT_EQ(IMG_GetPixel(image.get(), 2, 5, &out), 1);
  EXPECT_EQ(out, 0x12345678u);
  out = 7;
  EXPECT_EQ(IMG_GetPixel(image.get(), 1, 1, &out), 0);  // inside the image, outside the clip
  EXPECT_EQ(out, 7u);
  EXPECT_EQ(IMG_GetPixel(image.get(), INT32_MIN, INT32_MAX, &out), 0);
}

TEST(DrawPrimitives, BlendRulesBitForBit) {
  struct Case {
    uint32_t dst, colour, fillBlend, pixelBlend;
  };
  const Case cases[] = {
      // The documented examples.
      {0x80FFFFFF, 0x40000000, 0x807F7F7F, 0x807F7F7F},
      {0x80000000, 0x40FFFFFF, 0x807F7F7F, 0x807F7F7F},
      // One truncation against two: the rules differ in the last bit.
      {0x80010101, 0x40010101, 0x80000000, 0x80010101},
      {0x80FF8001, 0x21C03F7F, 0x80EE6F20, 0x80EE6F21},
      // Alpha 0 keeps the channels and makes the pixel opaque under both.
      {0x00123456, 0x00FFFFFF, 0x80123456, 0x80123456},
      // Alpha 128: stored as it is by both.
      {0x80123456, 0x80ABCDEF, 0x80ABCDEF, 0x80ABCDEF},
      // Out of scale alpha 144: opaque for the pixel blend (bit 7), blended by the fill blend
      // with channels kept to 8 bits: (255*144)>>7 = 286 -> 30.
      {0x80000000, 0x90FFFFFF, 0x801E1E1E, 0x90FFFFFF},
  };
  for (const Case& c : cases) {
    ImagePtr image = MakeImage(1, 1, c.dst);
    IMG_FillRect(image.get(), 0, 0, 1, 1, c.colour);
    EXPECT_EQ(Px(image.get(), 0, 0), c.fillBlend) << std::hex << c.dst << " " << c.colour;
    image->buffer[0] = c.dst;
    IMG_DrawPixel(image.get(), 0, 0, c.colour);
    EXPECT_EQ(Px(image.get(), 0, 0), c.pixelBlend) << std::hex << c.dst << " " << c.colour;
  }
}

TEST(DrawPrimitives, EachPrimitiveUsesItsOwnBlendRule) {
  // Over 0x80010101 with colour 0x40010101 the fill blend gives 0x80000000 and the pixel blend
  // leaves 0x80010101 (still opaque): so the fill-blend primitives are the ones that change it.
  const uint32_t background = 0x80010101, colour = 0x40010101;
  ImagePtr image = MakeImage(8, 8, background);
  IMG_DrawLine(image.get(), 0, 0, 7, 0, colour);  // row: fill blend
  IMG_DrawLine(image.get(), 0, 2, 0, 7, colour);  // column: fill blend
  IMG_DrawLine(image.get(), 2, 2, 6, 6, colour);  // diagonal: pixel blend
  IMG_DrawHLine(image.get(), 2, 6, 7, colour);    // span: pixel blend
  const int32_t triangle[] = {3, 1, 7, 1, 7, 5};
  IMG_FillPolygon(image.get(), 3, triangle, colour);  // pixel blend
  Points expected;
  for (int x = 0; x < 8; ++x) expected.insert({x, 0});
  for (int y = 2; y < 8; ++y) expected.insert({0, y});
  EXPECT_EQ(Drawn(image.get(), background), expected);
  EXPECT_EQ(Px(image.get(), 3, 0), 0x80000000u);
}

TEST(DrawPrimitives, LinesIncludeBothEnds) {
  struct Case {
    int x0, y0, x1, y1;
    Points pixels;
  };
  const Case cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {1, 0, 0, 3, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
      {6, 2, 2, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},
      {1, 4, 1, 2, {{1, 2}, {1, 3}, {1, 4}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      // Clipped: the parts outside the image are skipped, the rest is the same line.
      {-2, -1, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
  };
  for (const Case& c : cases) {
    ImagePtr image = MakeImage(8, 8, 0x80000000);
    IMG_DrawLine(image.get(), c.x0, c.y0, c.x1, c.y1, 0x80FFFFFF);
    EXPECT_EQ(Drawn(image.get(), 0x80000000), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

TEST(DrawPrimitives, RectOutlineAndItsDoubleBlendedCorners) {
  ImagePtr image = MakeImage(5, 5, 0x80000000);
  IMG_DrawRect(image.get(), 1, 1, 3, 3, 0x80FFFFFF);
  EXPECT_EQ(Drawn(image.get(), 0x80000000),
            (Points{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));

  // Translucent: bottom corners are blended twice, top corners once.
  ImagePtr faded = MakeImage(5, 5, 0x80000000);
  IMG_DrawRect(faded.get(), 1, 1, 3, 3, 0x40FFFFFF);
  EXPECT_EQ(Px(faded.get(), 1, 1), 0x807F7F7Fu);
  EXPECT_EQ(Px(faded.get(), 2, 1), 0x807F7F7Fu);
  EXPECT_EQ(Px(faded.get(), 1, 2), 0x807F7F7Fu);
  EXPECT_EQ(Px(faded.get(), 1, 3), 0x80BEBEBEu);  // 127 + (127*64>>7 = 63)
  EXPECT_EQ(Px(faded.get(), 3, 3), 0x80BEBEBEu);
  EXPECT_EQ(Px(faded.get(), 2, 3), 0x807F7F7Fu);

  // h = 1: top and bottom are the same row, blended twice; w <= 0 still draws the sides.
  ImagePtr flat = MakeImage(5, 5, 0x80000000);
  IMG_DrawRect(flat.get(), 0, 0, 2, 1, 0x40FFFFFF);
  EXPECT_EQ(Px(flat.get(), 0, 0), 0x80BEBEBEu);
  ImagePtr thin = MakeImage(5, 5, 0x80000000);
  IMG_DrawRect(thin.get(), 3, 0, -1, 3, 0x80FFFFFF);
  EXPECT_EQ(Drawn(thin.get(), 0x80000000), (Points{{3, 1}, {3, 2}, {1, 1}, {1, 2}}));
}

TEST(DrawPrimitives, FillAndClearRectClipping) {
  ImagePtr image = MakeImage(6, 6, 0x80000000);
  IMG_SetClipRect(image.get(), 1, 1, 4, 4);
  IMG_FillRect(image.get(), -100, 3, 1000, 1, 0x80FFFFFF);
  EXPECT_EQ(Drawn(image.get(), 0x80000000), (Points{{1, 3}, {2, 3}, {3, 3}, {4, 3}}));
  IMG_FillRect(image.get(), INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0x80FFFFFF);
  IMG_FillRect(image.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x80FFFFFF);
  IMG_FillRect(image.get(), 2, 2, 0, 5, 0x80FFFFFF);
  EXPECT_EQ(Drawn(image.get(), 0x80000000).size(), 4u);

  IMG_ClearClipRect(image.get());
  EXPECT_EQ(image->hasAlpha, 0);
  IMG_ClearRect(image.get(), 100, 100, 5, 5);  // nothing cleared, still marks the alpha
  EXPECT_EQ(image->hasAlpha, 1);
  IMG_ClearRect(image.get(), 0, 0, 6, 2);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Px(image.get(), x, 1), 0u);
  EXPECT_EQ(Px(image.get(), 0, 2), 0x80000000u);
  // An empty clip rectangle (w <= 0) draws nothing at all.
  IMG_SetClipRect(image.get(), 5, 5, -3, -3);
  IMG_FillRect(image.get(), 0, 0, 6, 6, 0x80FF0000);
  IMG_DrawHLine(image.get(), -10, 10, 4, 0x80FF0000);
  IMG_DrawLine(image.get(), 0, 0, 5, 3, 0x80FF0000);
  EXPECT_EQ(Drawn(image.get(), 0x80000000).count({0, 3}), 0u);
  for (int i = 0; i < 36; ++i) EXPECT_NE(image->buffer[i], 0x80FF0000u);
}

TEST(DrawPrimitives, HLineNeedsAPositiveLength) {
  ImagePtr image = MakeImage(6, 2, 0x80000000);
  IMG_DrawHLine(image.get(), 3, 3, 0, 0x80FFFFFF);  // equal ends draw nothing
  IMG_DrawHLine(image.get(), 4, 1, 0, 0x80FFFFFF);  // reversed ends draw nothing
  EXPECT_TRUE(Drawn(image.get(), 0x80000000).empty());
  IMG_DrawHLine(image.get(), -5, 2, 1, 0x80FFFFFF);
  EXPECT_EQ(Drawn(image.get(), 0x80000000), (Points{{0, 1}, {1, 1}, {2, 1}}));
  IMG_DrawHLine(image.get(), INT32_MIN, INT32_MAX, 0, 0x80FFFFFF);  // length beyond 32 bits
  EXPECT_EQ(Drawn(image.get(), 0x80000000).size(), 9u);
}

TEST(DrawPrimitives, FilledTriangleRows) {
  ImagePtr image = MakeImage(8, 8, 0x80000000);
  const int32_t triangle[] = {0, 0, 4, 0, 0, 4};
  IMG_FillPolygon(image.get(), 3, triangle, 0x80FFFFFF);
  Points expected;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x <= 4 - y; ++x) expected.insert({x, y});
  }
  EXPECT_EQ(Drawn(image.get(), 0x80000000), expected);  // row 4, the bottom, stays empty
}

TEST(DrawPrimitives, PolygonOutlineAndDegenerateCounts) {
  ImagePtr image = MakeImage(8, 8, 0x80000000);
  const int32_t square[] = {1, 1, 4, 1, 4, 4, 1, 4};
  IMG_DrawPolygon(image.get(), 4, square, 0x80FFFFFF);
  EXPECT_EQ(Drawn(image.get(), 0x80000000).size(), 12u);
  IMG_DrawPolygon(image.get(), 0, square, 0x80FF0000);
  IMG_FillPolygon(image.get(), -3, square, 0x80FF0000);
  IMG_FillPolygon(image.get(), 4, nullptr, 0x80FF0000);
  EXPECT_EQ(Drawn(image.get(), 0x80000000).size(), 12u);
  const int32_t point[] = {6, 6};
  IMG_DrawPolygon(image.get(), 1, point, 0x80FF0000);
  EXPECT_EQ(Px(image.get(), 6, 6), 0x80FF0000u);
  // Shared vertices of a translucent outline are blended twice.
  ImagePtr faded = MakeImage(8, 8, 0x80000000);
  const int32_t diamond[] = {3, 0, 6, 3, 3, 6, 0, 3};
  IMG_DrawPolygon(faded.get(), 4, diamond, 0x40FFFFFF);
  EXPECT_EQ(Px(faded.get(), 6, 3), 0x80BFBFBFu);  // (127*64 + 255*64) >> 7
  EXPECT_EQ(Px(faded.get(), 5, 2), 0x807F7F7Fu);
}

TEST(DrawPrimitives, FillPolygonHandlesMoreThanSixteenCrossings) {
  // A saw tooth: 20 teeth between y 0 and 10 over a base down to y 20. Row 5 crosses every
  // tooth twice, 40 crossings, and tooth i fills x 4i+1 .. 4i+3 there.
  constexpr int kTeeth = 20;
  std::vector<int32_t> points;
  for (int i = 0; i < kTeeth; ++i) {
    points.insert(points.end(), {4 * i, 10, 4 * i + 2, 0});
  }
  points.insert(points.end(), {4 * kTeeth, 10, 4 * kTeeth, 20, 0, 20});
  ImagePtr image = MakeImage(4 * kTeeth + 4, 24, 0x80000000);
  IMG_FillPolygon(image.get(), static_cast<int32_t>(points.size() / 2), points.data(), 0x80FFFFFF);
  for (int i = 0; i < kTeeth; ++i) {
    EXPECT_EQ(Px(image.get(), 4 * i, 5), 0x80000000u) << i;
    for (int x = 4 * i + 1; x <= 4 * i + 3; ++x) EXPECT_EQ(Px(image.get(), x, 5), 0x80FFFFFFu) << x;
  }
  EXPECT_EQ(Px(image.get(), 4 * kTeeth, 5), 0x80000000u);
  for (int x = 0; x <= 4 * kTeeth; ++x) EXPECT_EQ(Px(image.get(), x, 15), 0x80FFFFFFu) << x;
}

TEST(DrawPrimitives, HugeCoordinatesAreClippedNotOverflowed) {
  ImagePtr image = MakeImage(16, 16, 0x80000000);
  // Crossing products beyond 64 bits; only the visible rows are walked.
  const int32_t huge[] = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX,
                          INT32_MIN, INT32_MAX};
  IMG_FillPolygon(image.get(), 4, huge, 0x80FFFFFF);
  EXPECT_EQ(Drawn(image.get(), 0x80000000).size(), 256u);

  ImagePtr wedge = MakeImage(16, 16, 0x80000000);
  const int32_t thin[] = {INT32_MIN, 0, INT32_MAX, 8, INT32_MIN, 16};
  IMG_FillPolygon(wedge.get(), 3, thin, 0x80FFFFFF);
  // Exact crossings: the edge (INT32_MIN, 0)-(INT32_MAX, 8) is at INT32_MIN + (2^32-1)*y/8, so
  // at -1 on row 4 (nothing visible) and 536870911 on row 5; the edge back to (INT32_MIN, 16)
  // is at 0 on row 12 (one pixel) and negative below. The third edge is at INT32_MIN throughout.
  Points expected;
  for (int y = 5; y <= 11; ++y) {
    for (int x = 0; x < 16; ++x) expected.insert({x, y});
  }
  expected.insert({0, 12});
  EXPECT_EQ(Drawn(wedge.get(), 0x80000000), expected);

  ImagePtr lines = MakeImage(16, 16, 0x80000000);
  IMG_DrawLine(lines.get(), INT32_MIN, 3, INT32_MAX, 3, 0x80FFFFFF);
  IMG_DrawLine(lines.get(), 2, INT32_MAX, 2, INT32_MIN, 0x80FFFFFF);
  IMG_DrawLine(lines.get(), 0, 0, INT32_MAX, INT32_MAX, 0x80FF0000);  // leaves early
  IMG_DrawRect(lines.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x80FFFFFF);
  EXPECT_EQ(Px(lines.get(), 15, 3), 0x80FFFFFFu);
  EXPECT_EQ(Px(lines.get(), 2, 15), 0x80FFFFFFu);
  EXPECT_EQ(Px(lines.get(), 15, 15), 0x80FF0000u);
}

TEST(DrawPrimitives, DiagonalLinesFromFarAwayMatchTheFullWalk) {
  // The plain walk from the first point, every point tested against the clip rectangle.
  auto modelLine = [](Image* image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    const int64_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int64_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy, x = x0, y = y0;
    for (;;) {
      if (x >= image->clipX && x < image->clipRight && y >= image->clipY && y < image->clipBottom) {
        image->buffer[y * image->width + x] = colour;
      }
      if (x == x1 && y == y1) return;
      const int64_t e2 = 2 * err;
      if (e2 >= dy) { err += dy; x += sx; }
      if (e2 <= dx) { err += dx; y += sy; }
    }
  };
  std::mt19937 rng(77);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int crossing = 0;
  for (int round = 0; round < 3000; ++round) {
    ImagePtr image = MakeImage(40, 30, 0x80000000);
    ImagePtr expected = MakeImage(40, 30, 0x80000000);
    IMG_SetClipRect(image.get(), uniform(-3, 20), uniform(-3, 15), uniform(0, 40), uniform(0, 30));
    IMG_SetClipRect(expected.get(), image->clipX, image->clipY, image->clipRight - image->clipX,
                    image->clipBottom - image->clipY);
    // Through a point near the image, in a random direction, from far away on either side.
    const int px = uniform(-5, 45), py = uniform(-5, 35);
    const int ddx = uniform(-50, 50), ddy = uniform(-50, 50);
    const int before = uniform(0, 400), after = uniform(0, 400);
    const int x0 = px - before * ddx, y0 = py - before * ddy;
    const int x1 = px + after * ddx, y1 = py + after * ddy;
    if (x0 == x1 || y0 == y1) continue;  // rows and columns take the fill path
    IMG_DrawLine(image.get(), x0, y0, x1, y1, 0x80FFFFFF);
    modelLine(expected.get(), x0, y0, x1, y1, 0x80FFFFFF);
    for (int i = 0; i < 40 * 30; ++i) {
      ASSERT_EQ(image->buffer[i], expected->buffer[i]) << x0 << "," << y0 << " " << x1 << "," << y1;
    }
    if (!Drawn(image.get(), 0x80000000).empty()) ++crossing;
  }
  EXPECT_GT(crossing, 1000);  // most of the lines really cross the clip rectangle
  // Ends at the extremes of 32 bits: the walk starts near the image instead of 2^31 steps away.
  ImagePtr image = MakeImage(16, 16, 0x80000000);
  IMG_DrawLine(image.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x80FFFFFF);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Px(image.get(), i, i), 0x80FFFFFFu) << i;
  EXPECT_EQ(Drawn(image.get(), 0x80000000).size(), 16u);
}
