// The built-in font: 8-pixel-advance monospaced glyphs for codes 32..255 (Windows-1252), taken
// from the public-domain X11 misc-fixed 8x13 font (see docs/default-font.md).
//
// The glyphs are stored as one byte per row (bit 7 = leftmost pixel) of an 8 x 12 box. The sheet
// is the 256 x 336 sheet of 16 x 24 cells every font uses, each box at (4, 4) in its cell, opaque
// white ink on transparent black, then smoothed (BF_ApplySmoothing). Smoothing the whole sheet at
// every start cost more than the rest of a small program's start-up, so the compiler smooths each
// glyph instead: a glyph's smoothed pixels lie within one pixel of its box, and the margins keep
// every neighbourhood they read inside the glyph's own cell.
#include <array>
#include <cstdint>

#include "font/smoothing.h"
#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace {

constexpr int kBoxWidth = 8;
constexpr int kBoxHeight = 12;
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 24;
constexpr int kSheetWidth = kCellWidth * kBfSheetCols;    // 256
constexpr int kSheetHeight = kCellHeight * kBfSheetRows;  // 336
constexpr uint32_t kInk = 0x80FFFFFFu;  // (255 * 128) / 255 = 128: opaque white

using GlyphRows = std::array<uint8_t, kBoxHeight>;

constexpr GlyphRows sDefaultFontGlyphs[kBfCharCount] = {
#include "font/default_font_glyphs.inc"
};

// Ink width: the box column just right of the glyph's rightmost ink (0 for a blank glyph).
constexpr int32_t InkWidth(const GlyphRows& rows) {
  uint8_t columns = 0;
  for (uint8_t row : rows) columns |= row;
  int32_t width = 0;
  for (int x = 0; x < kBoxWidth; ++x) {
    if (columns & (0x80u >> x)) width = x + 1;
  }
  return width;
}

// Every character: a = 0, b = its ink width, c = the rest of the 8-pixel advance.
constexpr std::array<int32_t, kBfAbcCount> MakeDefaultAbc() {
  std::array<int32_t, kBfAbcCount> abc{};
  for (int i = 0; i < kBfCharCount; ++i) {
    const int32_t b = InkWidth(sDefaultFontGlyphs[i]);
    abc[3 * i] = 0;
    abc[3 * i + 1] = b;
    abc[3 * i + 2] = kBoxWidth - b;
  }
  return abc;
}

constexpr std::array<int32_t, kBfAbcCount> sDefaultFontABCData = MakeDefaultAbc();

static_assert(sDefaultFontABCData[3 * ('A' - kBfFirstChar) + 1] +
                  sDefaultFontABCData[3 * ('A' - kBfFirstChar) + 2] == kBoxWidth);

// The smoothed area of a glyph: its box and one pixel around it.
constexpr int kAreaWidth = kBoxWidth + 2;
constexpr int kAreaHeight = kBoxHeight + 2;
using GlyphArea = std::array<uint8_t, kAreaWidth * kAreaHeight>;

// Unsmoothed alpha of box pixel (x, y), transparent outside the box.
constexpr uint32_t BoxAlpha(const GlyphRows& rows, int x, int y) {
  if (x < 0 || x >= kBoxWidth || y < 0 || y >= kBoxHeight) return 0;
  return rows[static_cast<size_t>(y)] & (0x80u >> x) ? kInk >> 24 : 0;
}

constexpr std::array<GlyphArea, kBfCharCount> MakeSmoothedGlyphs() {
  std::array<GlyphArea, kBfCharCount> glyphs{};
  for (int i = 0; i < kBfCharCount; ++i) {
    const GlyphRows& rows = sDefaultFontGlyphs[i];
    for (int ay = 0; ay < kAreaHeight; ++ay) {
      for (int ax = 0; ax < kAreaWidth; ++ax) {
        const int x = ax - 1, y = ay - 1;  // box coordinates
        const uint32_t a = renv::font::SmoothedAlpha(
            BoxAlpha(rows, x - 1, y - 1), BoxAlpha(rows, x, y - 1), BoxAlpha(rows, x + 1, y - 1),
            BoxAlpha(rows, x - 1, y), BoxAlpha(rows, x, y), BoxAlpha(rows, x + 1, y),
            BoxAlpha(rows, x - 1, y + 1), BoxAlpha(rows, x, y + 1), BoxAlpha(rows, x + 1, y + 1));
        glyphs[static_cast<size_t>(i)][static_cast<size_t>(ay * kAreaWidth + ax)] =
            static_cast<uint8_t>(a);
      }
    }
  }
  return glyphs;
}

constexpr std::array<GlyphArea, kBfCharCount> sSmoothedGlyphs = MakeSmoothedGlyphs();

// The area's neighbourhoods reach two pixels beyond the box: they must stay inside the cell.
static_assert(kBfCellMargin >= 2 && kCellWidth - kBfCellMargin - kBoxWidth >= 2 &&
              kCellHeight - kBfCellMargin - kBoxHeight >= 2);

}  // namespace

BitmapFont* BF_CreateDefault() {
  // Smoothing turns every pixel but the sheet's outer border into white (alpha 0 where no ink).
  constexpr uint32_t kClearWhite = 0x00FFFFFFu;
  Image* sheet = IMG_Create(kSheetWidth, kSheetHeight, kClearWhite);
  if (!sheet) return nullptr;
  uint32_t* pixels = sheet->buffer;
  for (int x = 0; x < kSheetWidth; ++x) {
    pixels[x] = 0;
    pixels[static_cast<size_t>(kSheetHeight - 1) * kSheetWidth + x] = 0;
  }
  for (int y = 0; y < kSheetHeight; ++y) {
    pixels[static_cast<size_t>(y) * kSheetWidth] = 0;
    pixels[static_cast<size_t>(y) * kSheetWidth + kSheetWidth - 1] = 0;
  }
  for (int i = 0; i < kBfCharCount; ++i) {
    const int left = (i % kBfSheetCols) * kCellWidth + kBfCellMargin - 1;
    const int top = (i / kBfSheetCols) * kCellHeight + kBfCellMargin - 1;
    const GlyphArea& area = sSmoothedGlyphs[static_cast<size_t>(i)];
    for (int y = 0; y < kAreaHeight; ++y) {
      uint32_t* out = pixels + static_cast<size_t>(top + y) * kSheetWidth + left;
      for (int x = 0; x < kAreaWidth; ++x)
        out[x] = uint32_t{area[static_cast<size_t>(y * kAreaWidth + x)]} << 24 | kClearWhite;
    }
  }
  BitmapFont* font = BF_CreateEmpty(sheet);  // height 336 / 14 - 8 = 16
  if (!font) {
    IMG_Free(sheet);
    return nullptr;
  }
  BF_SetABCv(font, sDefaultFontABCData);
  return font;
}

