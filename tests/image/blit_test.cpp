// The blitter: clipping rules, the four modes and tinting bit for bit, cell alpha hints, and a
// straightforward per-pixel model of the rules compared with the fast paths on random inputs,
// self-blits that overlap included.
#include <vector>

#include <gtest/gtest.h>

#include "image_test_util.h"

namespace {

uint32_t Channel(uint32_t p, int shift) { return p >> shift & 0xFF; }

// The rules written the plain way: every pixel of the source-clipped rectangle, placed at
// (x + i, y + j), drawn if it falls inside the clip rectangle. Alphas up to 128 only.
void ModelBlit(Image* dst, int32_t x, int32_t y, const Image* src, int32_t sx, int32_t sy,
               int32_t w, int32_t h, uint32_t colour, int blend) {
  if (w <= 0 || h <= 0) return;
  if (sx < 0) { w += sx; if (w <= 0) return; sx = 0; }
  if (sy < 0) { h += sy; if (h <= 0) return; sy = 0; }
  if (sx + w > src->width) w = src->width - sx;
  if (sy + h > src->height) h = src->height - sy;
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  const bool white = (colour & 0xFFFFFF) == 0xFFFFFF;
  const bool copy = a == 128 && !(src->hasAlpha && blend);
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const int64_t dx = int64_t{x} + i, dy = int64_t{y} + j;
      if (dx < dst->clipX || dx >= dst->clipRight || dy < dst->clipY || dy >= dst->clipBottom) continue;
      const uint32_t s = src->buffer[(sy + j) * src->width + sx + i];
      uint32_t& d = dst->buffer[dy * dst->width + dx];
      uint32_t t = s & 0xFFFFFF;
      if (!white) {
        t = 0;
        for (int shift : {0, 8, 16}) t |= (Channel(s, shift) * Channel(colour, shift) >> 8) << shift;
      }
      if (copy) {
        d = white ? s : (0x80000000u | t);
        continue;
      }
      const uint32_t sa = s >> 24;
      if (sa == 0) continue;
      const uint32_t k = (sa * a) >> 7;
      uint32_t out = 0x80000000u;
      for (int shift : {0, 8, 16}) {
        out |= ((Channel(d, shift) * (128 - k) + Channel(t, shift) * k) >> 7) << shift;
      }
      d = out;
    }
  }
}

}  // namespace

TEST(Blit, SourceClippingDoesNotMoveTheDestination) {
  ImagePtr src = MakeImage(4, 4, 0x80000000);
  for (int i = 0; i < 16; ++i) src->buffer[i] = 0x80000000u | static_cast<uint32_t>(i + 1);
  // At (-2, -2) the destination clip keeps the lower-right 2x2, drawn at (0, 0).
  ImagePtr dst = MakeImage(8, 8, 0x80FFFFFF);
  IMG_DrawImage(dst.get(), -2, -2, src.get(), 0, 0, 4, 4, 0x80FFFFFF, 1);
  EXPECT_EQ(Px(dst.get(), 0, 0), 0x8000000Bu);
  EXPECT_EQ(Px(dst.get(), 1, 1), 0x80000010u);
  EXPECT_EQ(Px(dst.get(), 2, 0), 0x80FFFFFFu);
  // Source rectangle (-2, 0, 4, 4) at (2, 2): source columns 0 and 1 land at x 2 and 3.
  ImagePtr shifted = MakeImage(8, 8, 0x80FFFFFF);
  IMG_DrawImage(shifted.get(), 2, 2, src.get(), -2, 0, 4, 4, 0x80FFFFFF, 1);
  EXPECT_EQ(Px(shifted.get(), 2, 2), 0x80000001u);
  EXPECT_EQ(Px(shifted.get(), 3, 2), 0x80000002u);
  EXPECT_EQ(Px(shifted.get(), 4, 2), 0x80FFFFFFu);
  EXPECT_EQ(Px(shifted.get(), 3, 5), 0x8000000Eu);
  // Starting at or beyond the source's right edge, or a rectangle of no size: nothing.
  ImagePtr none = MakeImage(8, 8, 0x80FFFFFF);
  IMG_DrawImage(none.get(), 0, 0, src.get(), 4, 0, 4, 4, 0x80FFFFFF, 1);
  IMG_DrawImage(none.get(), 0, 0, src.get(), 0, 9, 4, 4, 0x80FFFFFF, 1);
  IMG_DrawImage(none.get(), 0, 0, src.get(), -4, 0, 4, 4, 0x80FFFFFF, 1);
  IMG_DrawImage(none.get(), 0, 0, src.get(), 0, 0, 0, 4, 0x80FFFFFF, 1);
  IMG_DrawImage(none.get(), INT32_MAX, INT32_MAX, src.get(), INT32_MAX, 0, INT32_MAX, INT32_MAX, 0x80FFFFFF, 1);
  IMG_DrawImage(none.get(), INT32_MIN, INT32_MIN, src.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x80FFFFFF, 1);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(none->buffer[i], 0x80FFFFFFu) << i;
}

TEST(Blit, ModesAndTintBitForBit) {
  struct Case {
    uint32_t source, dest, colour;
    uint8_t sourceHasAlpha;
    int blend;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x80FFFFFF, 0x80000000, 0x80FF0000, 0, 1, 0x80FE0000},  // tinted copy: 255*255 >> 8 = 254
      {0x80FFFFFF, 0x80000000, 0x40FFFFFF, 0, 1, 0x807F7F7F},  // k = 64: faded
      {0x01FFFFFF, 0x00123456, 0x40FFFFFF, 1, 1, 0x80123456},  // k = (1*64) >> 7 = 0
      {0x00FFFFFF, 0x00123456, 0x80FFFFFF, 1, 1, 0x00123456},  // alpha 0 never touches d
      {0x00FFFFFF, 0x80123456, 0x80FFFFFF, 1, 0, 0x00FFFFFF},  // blend flag 0: copied as is
      {0x40FFFFFF, 0x80123456, 0x80FFFFFF, 0, 1, 0x40FFFFFF},  // hint says opaque: copy
      {0x40204080, 0x80000000, 0x80FFFFFF, 1, 1, 0x80102040},  // per-pixel alpha: half
      {0x40204080, 0x80000000, 0x80804020, 1, 1, 0x80080808},  // tinted blend
      {0x40204080, 0x80000000, 0x80804020, 0, 1, 0x80101010},  // tinted copy ignores alpha
      {0x80FFFFFF, 0x80000000, 0x00FFFFFF, 0, 1, 0x80000000},  // colour alpha 0: nothing
      {0x40FF7F01, 0x80102030, 0x60C0C0C0, 1, 1, 0x8051371E},  // k = 48, t = (191, 95, 0)
  };
  for (const Case& c : cases) {
    ImagePtr src = MakeImage(1, 1, c.source);
    src->hasAlpha = c.sourceHasAlpha;
    ImagePtr dst = MakeImage(1, 1, c.dest);
    IMG_DrawImage(dst.get(), 0, 0, src.get(), 0, 0, 1, 1, c.colour, c.blend);
    EXPECT_EQ(Px(dst.get(), 0, 0), c.expected) << std::hex << c.source << " " << c.colour;
  }
}

TEST(Blit, CellsUseTheirOwnAlphaHint) {
  // Two 2x2 cells: cell 0 has a transparent pixel, cell 1 is "opaque" but holds an alpha byte
  // 0x90 (bit 7 set), which a copy keeps and a blend does not.
  ImagePtr sheet = MakeImage(4, 2, 0x80FF0000);
  Px(sheet.get(), 0, 0) = 0x00000000;
  Px(sheet.get(), 3, 1) = 0x9000FF00;
  ASSERT_EQ(IMG_SetGrid(sheet.get(), 2, 1), 1);
  ASSERT_EQ(sheet->cellAlpha[0], 1);
  ASSERT_EQ(sheet->cellAlpha[1], 0);
  ASSERT_EQ(sheet->hasAlpha, 1);

  ImagePtr dst = MakeImage(2, 2, 0x800000FF);
  IMG_DrawImageCel(dst.get(), 0, 0, sheet.get(), 1, 0x80FFFFFF);
  EXPECT_EQ(Px(dst.get(), 1, 1), 0x9000FF00u);  // copied
  ImagePtr blended = MakeImage(2, 2, 0x800000FF);
  IMG_DrawImage(blended.get(), 0, 0, sheet.get(), 2, 0, 2, 2, 0x80FFFFFF, 1);
  EXPECT_NE(Px(blended.get(), 1, 1), 0x9000FF00u);  // the whole sheet has alpha: blended

  ImagePtr first = MakeImage(2, 2, 0x800000FF);
  IMG_DrawImageCel(first.get(), 0, 0, sheet.get(), 0, 0x80FFFFFF);
  EXPECT_EQ(Px(first.get(), 0, 0), 0x800000FFu);  // transparent pixel skipped
  EXPECT_EQ(Px(first.get(), 1, 0), 0x80FF0000u);

  ImagePtr untouched = MakeImage(2, 2, 0x800000FF);
  IMG_DrawImageCel(untouched.get(), 0, 0, sheet.get(), 2, 0x80FFFFFF);
  IMG_DrawImageCel(untouched.get(), 0, 0, sheet.get(), -1, 0x80FFFFFF);
  IMG_DrawImageCel(untouched.get(), 0, 0, sheet.get(), INT32_MIN, 0x80FFFFFF);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(untouched->buffer[i], 0x800000FFu);
}

TEST(Blit, MatchesThePlainRulesOnRandomInputs) {
  std::mt19937 rng(1234);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const uint32_t colours[] = {0x80FFFFFF, 0x40FFFFFF, 0x01FFFFFF, 0x80FF8040,
                              0x7F102030, 0x80000000, 0x00FFFFFF, 0x55FFFFFF};
  for (int round = 0; round < 400; ++round) {
    ImagePtr src = MakeImage(uniform(1, 40), uniform(1, 30), 0);
    FillRandom(src.get(), rng, 128);
    src->hasAlpha = static_cast<uint8_t>(uniform(0, 1));
    ImagePtr dst = MakeImage(uniform(1, 50), uniform(1, 40), 0);
    FillRandom(dst.get(), rng, 128);
    IMG_SetClipRect(dst.get(), uniform(-5, 20), uniform(-5, 20), uniform(-5, 50), uniform(-5, 40));
    ImagePtr expected = MakeImage(dst->width, dst->height, 0);
    std::copy(dst->buffer, dst->buffer + dst->width * dst->height, expected->buffer);
    expected->clipX = dst->clipX, expected->clipY = dst->clipY;
    expected->clipRight = dst->clipRight, expected->clipBottom = dst->clipBottom;

    uint32_t colour = colours[uniform(0, 7)];
    if (uniform(0, 3) == 0) colour = static_cast<uint32_t>(uniform(0, 128)) << 24 | (rng() & 0xFFFFFF);
    const int32_t x = uniform(-45, 55), y = uniform(-35, 45);
    const int32_t sx = uniform(-10, 45), sy = uniform(-10, 35);
    const int32_t w = uniform(-2, 50), h = uniform(-2, 40);
    const int blend = uniform(0, 1);
    IMG_DrawImage(dst.get(), x, y, src.get(), sx, sy, w, h, colour, blend);
    ModelBlit(expected.get(), x, y, src.get(), sx, sy, w, h, colour, blend);
    for (int i = 0; i < dst->width * dst->height; ++i) {
      ASSERT_EQ(dst->buffer[i], expected->buffer[i])
          << "round " << round << " pixel " << i << " colour " << std::hex << colour;
    }
  }
}

TEST(Blit, OverlappingSelfBlitFollowsPixelOrder) {
  std::mt19937 rng(99);
  struct Move {
    int32_t x, y, sx, sy, w, h;
    uint32_t colour;
    uint8_t hasAlpha;
  };
  const Move moves[] = {
      {1, 0, 0, 0, 12, 6, 0x80FFFFFF, 0},  // right by one: the first column smears along
      {0, 1, 0, 0, 12, 6, 0x80FFFFFF, 0},  // down by one: the first row smears down
      {0, 0, 1, 1, 12, 6, 0x80FFFFFF, 0},  // up-left: an ordinary move
      {2, 1, 0, 0, 10, 6, 0x80FF8040, 0},  // tinted copy
      {1, 0, 0, 0, 12, 6, 0x80FFFFFF, 1},  // blend
      {1, 1, 0, 0, 12, 6, 0x60C08040, 1},  // tinted blend
  };
  for (const Move& m : moves) {
    ImagePtr image = MakeImage(16, 8, 0);
    FillRandom(image.get(), rng, 128);
    image->hasAlpha = m.hasAlpha;
    ImagePtr expected = MakeImage(16, 8, 0);
    std::copy(image->buffer, image->buffer + 128, expected->buffer);
    expected->hasAlpha = m.hasAlpha;
    IMG_DrawImage(image.get(), m.x, m.y, image.get(), m.sx, m.sy, m.w, m.h, m.colour, 1);
    ModelBlit(expected.get(), m.x, m.y, expected.get(), m.sx, m.sy, m.w, m.h, m.colour, 1);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(image->buffer[i], expected->buffer[i]) << i;
  }
  // The smear is really there: after a move right by one, row 0 is its first pixel repeated.
  ImagePtr row = MakeImage(6, 1, 0x80000000);
  for (int i = 0; i < 6; ++i) row->buffer[i] = 0x80000000u | static_cast<uint32_t>(i);
  IMG_DrawImage(row.get(), 1, 0, row.get(), 0, 0, 5, 1, 0x80FFFFFF, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row->buffer[i], 0x80000000u);
}
