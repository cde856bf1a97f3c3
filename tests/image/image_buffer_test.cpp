// Image records: creation defaults, size limits, clip clamping, grid, colour key, alpha hints.
#include <cstdlib>

#include <gtest/gtest.h>

#include "image_test_util.h"

// Builds small images in memory, calls the image functions on them and checks the record's fields
// directly. An alpha byte of 0x80 means opaque, and lower values make an image or grid cell
// translucent. The tests write pixels straight into the buffer, which leaves the alpha fields
// stale until a call such as IMG_SetGrid, IMG_UpdateAlphaInfo or IMG_SetColorKey rescans them.
// Colour keying likewise needs IMG_BufferChanged after drawing.
TEST(ImageBuffer, CreateSetsDefaultsAndAlphaFromFill) {
  ImagePtr translucent = MakeImage(3, 2, 0x40FF0000);
  ASSERT_TRUE(translucent);
  EXPECT_EQ(translucent->hasAlpha, 1);
  EXPECT_EQ(translucent->cellAlpha[0], 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(translucent->buffer[i], 0x40FF0000u);

  ImagePtr opaque = MakeImage(3, 2, 0x80FF0000);
  EXPECT_EQ(opaque->hasAlpha, 0);
  EXPECT_EQ(opaque->cellAlpha[0], 0);
  EXPECT_EQ(opaque->colorKeyOn, 0);
  // The key field holds opaque magenta even while keying is off, so only colorKeyOn tells whether
  // a key applies.
  EXPECT_EQ(opaque->colorKey, 0x80FF00FFu);
  EXPECT_EQ(opaque->cols, 1);
  EXPECT_EQ(opaque->rows, 1);
  EXPECT_EQ(opaque->cells, 1);
  EXPECT_EQ(IMG_ClipX(opaque.get()), 0);
  EXPECT_EQ(IMG_ClipY(opaque.get()), 0);
  EXPECT_EQ(IMG_ClipWidth(opaque.get()), 3);
  EXPECT_EQ(IMG_ClipHeight(opaque.get()), 2);
  EXPECT_EQ(IMG_Width(opaque.get()), 3);
  EXPECT_EQ(IMG_Height(opaque.get()), 2);
  EXPECT_EQ(IMG_Buffer(opaque.get()), opaque->buffer);
}

TEST(ImageBuffer, RefusesBadAndOversizedDimensions) {
  EXPECT_EQ(IMG_Create(0, 5, 0), nullptr);
  EXPECT_EQ(IMG_Create(5, -1, 0), nullptr);
  EXPECT_EQ(IMG_Create(INT32_MAX, INT32_MAX, 0), nullptr);  // width*height*4 would overflow 32 bits
  EXPECT_EQ(IMG_Create(65536, 2048, 0), nullptr);           // 2^27 pixels: above the limit
  EXPECT_EQ(IMG_FromBuffer(nullptr, 4, 4), nullptr);
  auto* pixels = static_cast<uint32_t*>(std::malloc(16 * sizeof(uint32_t)));
  // The next call wraps the same allocation, so a refusal must not free it.
  EXPECT_EQ(IMG_FromBuffer(pixels, 0, 4), nullptr);  // refused: the buffer stays ours
  ImagePtr wrapped(IMG_FromBuffer(pixels, 4, 4));
  ASSERT_TRUE(wrapped);
  // The image adopts the caller's memory without copying it.
  EXPECT_EQ(wrapped->buffer, pixels);
  EXPECT_EQ(wrapped->hasAlpha, 0);
  EXPECT_EQ(wrapped->cells, 1);
  IMG_Free(nullptr);  // ignored
}

TEST(ImageBuffer, ClipRectClampsEachSideSeparately) {
  ImagePtr image = MakeImage(100, 50, 0x80000000);
  struct Case {
    int32_t x, y, w, h;
    // The right and bottom edges are exclusive: clipX stays within 0..99 and clipRight within
    // 0..100.
    int32_t clipX, clipY, clipRight, clipBottom;
  };
  // The right edge comes from the x passed in, not the clamped one: in the first row -5 + 20 gives
  // 15, where 0 + 20 would give 20.
  const Case cases[] = {
      {-5, 10, 20, 1000, 0, 10, 15, 50},
      {200, 0, 10, 10, 99, 0, 100, 10},          // one column stays drawable
      {10, 10, -20, 5, 10, 10, 0, 15},           // w <= 0: right left of left, nothing drawable
      {0, 60, 10, 10, 0, 49, 10, 50},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 99, 49, 100, 50},  // sums beyond 32 bits
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // All cases share one image, so each call must replace the previous rectangle. Intersecting
    // with the first row's right edge of 15 would break the second row's 100.
    IMG_SetClipRect(image.get(), c.x, c.y, c.w, c.h);
    EXPECT_EQ(image->clipX, c.clipX) << c.x;
    EXPECT_EQ(image->clipY, c.clipY) << c.y;
    EXPECT_EQ(image->clipRight, c.clipRight) << c.x << "+" << c.w;
    EXPECT_EQ(image->clipBottom, c.clipBottom) << c.y << "+" << c.h;
  }
  IMG_SetClipRect(image.get(), 10, 10, -20, 5);
  // The width is clipRight - clipX, here 0 - 10, and is not raised to 0, so callers must take
  // negative widths as empty.
  EXPECT_EQ(IMG_ClipWidth(image.get()), -10);
  IMG_ClearClipRect(image.get());
  EXPECT_EQ(image->clipX, 0);
  EXPECT_EQ(image->clipRight, 100);
  EXPECT_EQ(image->clipBottom, 50);
}

TEST(ImageBuffer, GridOnlyAcceptsExactDivisions) {
  ImagePtr image = MakeImage(100, 64, 0x80000000);
  // 100 / 3 leaves a remainder, so the call returns 0 and the 1 x 1 grid stays.
  EXPECT_EQ(IMG_SetGrid(image.get(), 3, 1), 0);
  EXPECT_EQ(image->cols, 1);
  EXPECT_EQ(image->cells, 1);
  EXPECT_EQ(IMG_SetGrid(image.get(), 4, 2), 1);
  EXPECT_EQ(image->cols, 4);
  EXPECT_EQ(image->rows, 2);
  EXPECT_EQ(image->cells, 8);
  EXPECT_EQ(image->width / image->cols, 25);
  EXPECT_EQ(image->height / image->rows, 32);
  // Values <= 0 that divide become 1; 0 is taken as dividing instead of dividing by zero.
  EXPECT_EQ(IMG_SetGrid(image.get(), -4, 0), 1);
  EXPECT_EQ(image->cols, 1);
  EXPECT_EQ(image->rows, 1);
  // Being negative is not enough to become 1: 100 % INT32_MIN is 100, so this is refused, while -4
  // divides 100 exactly.
  EXPECT_EQ(IMG_SetGrid(image.get(), INT32_MIN, 1), 0);
  EXPECT_EQ(IMG_SetGrid(image.get(), 100, 64), 1);
  EXPECT_EQ(image->cells, 6400);
}

TEST(ImageBuffer, CellAlphaMarksCellsWithTranslucentPixels) {
  ImagePtr image = MakeImage(8, 4, 0x80FFFFFF);
  Px(image.get(), 5, 1) = 0x7F000000;  // cell 2 of a 4x2 grid (cells of 2x2)
  Px(image.get(), 0, 3) = 0x00000000;  // cell 4
  Px(image.get(), 7, 3) = 0xFF123456;  // alpha byte with bit 7 set counts as opaque
  // Still 0, because the direct writes above have not been scanned; setting the grid does that.
  EXPECT_EQ(image->hasAlpha, 0);
  ASSERT_EQ(IMG_SetGrid(image.get(), 4, 2), 1);
  // Cells are numbered row by row: pixel (5, 1) is in column 2 of row 0, index 2, and (0, 3) in
  // column 0 of row 1, index 0 + 1 * 4 = 4.
  const uint8_t expected[8] = {0, 0, 1, 0, 1, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(image->cellAlpha[i], expected[i]) << i;
  EXPECT_EQ(image->hasAlpha, 1);
  // hasAlpha is never cleared, even when the translucent pixels go.
  for (int i = 0; i < 32; ++i) image->buffer[i] = 0x80FFFFFF;
  IMG_UpdateAlphaInfo(image.get());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(image->cellAlpha[i], 0) << i;
  EXPECT_EQ(image->hasAlpha, 1);
}

TEST(ImageBuffer, ColorKeyMatchesAllThirtyTwoBitsAndIsReappliedAfterDrawing) {
  ImagePtr image = MakeImage(4, 1, 0x80000000);
  Px(image.get(), 0, 0) = 0x80FF00FF;
  // Differs from the key only in its alpha byte, so a comparison of colour alone would wrongly
  // clear it.
  Px(image.get(), 1, 0) = 0x7FFF00FF;
  IMG_SetColorKey(image.get(), 0x80FF00FF);
  EXPECT_EQ(image->colorKeyOn, 1);
  // A matching pixel becomes 0 as a whole, losing its colour as well as its alpha.
  EXPECT_EQ(Px(image.get(), 0, 0), 0u);
  EXPECT_EQ(Px(image.get(), 1, 0), 0x7FFF00FFu);
  EXPECT_EQ(image->hasAlpha, 1);
  EXPECT_EQ(image->cellAlpha[0], 1);

  Px(image.get(), 3, 0) = 0x80FF00FF;  // drawn in the key colour after the key was set
  IMG_BufferChanged(image.get());
  EXPECT_EQ(Px(image.get(), 3, 0), 0u);

  // Filled with the default key colour, so its pixels survive only if colorKeyOn is checked before
  // the key is applied.
  ImagePtr unkeyed = MakeImage(2, 1, 0x80FF00FF);
  IMG_BufferChanged(unkeyed.get());  // no key: pixels stay
  EXPECT_EQ(Px(unkeyed.get(), 0, 0), 0x80FF00FFu);
}
