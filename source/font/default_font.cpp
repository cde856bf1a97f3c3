// The built-in font: 8-pixel-advance monospaced glyphs for codes 32..255 (Windows-1252), taken
// from the public-domain X11 misc-fixed 8x13 font (see docs/default-font.md).
//
// The glyphs are stored as one byte per row (bit 7 = leftmost pixel) of an 8 x 12 box and expanded
// at start into the 256 x 336 sheet of 16 x 24 cells every font uses, each box at (4, 4) in its
// cell: opaque white ink on transparent black.
#include <array>
#include <cstdint>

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
constexpr std::array<int32_t, kBfCharCount * 3> MakeDefaultAbc() {
  std::array<int32_t, kBfCharCount * 3> abc{};
  for (int i = 0; i < kBfCharCount; ++i) {
    const int32_t b = InkWidth(sDefaultFontGlyphs[i]);
    abc[3 * i] = 0;
    abc[3 * i + 1] = b;
    abc[3 * i + 2] = kBoxWidth - b;
  }
  return abc;
}

constexpr std::array<int32_t, kBfCharCount * 3> sDefaultFontABCData = MakeDefaultAbc();

static_assert(sDefaultFontABCData[3 * ('A' - kBfFirstChar) + 1] +
                  sDefaultFontABCData[3 * ('A' - kBfFirstChar) + 2] == kBoxWidth);

}  // namespace

BitmapFont* BF_CreateDefault() {
  Image* sheet = IMG_Create(kSheetWidth, kSheetHeight, 0);
  if (!sheet) return nullptr;
  for (int i = 0; i < kBfCharCount; ++i) {
    const int left = (i % kBfSheetCols) * kCellWidth + kBfCellMargin;
    const int top = (i / kBfSheetCols) * kCellHeight + kBfCellMargin;
    for (int y = 0; y < kBoxHeight; ++y) {
      const uint8_t row = sDefaultFontGlyphs[i][static_cast<size_t>(y)];
      uint32_t* out = sheet->buffer + static_cast<size_t>(top + y) * kSheetWidth + left;
      for (int x = 0; x < kBoxWidth; ++x) {
        if (row & (0x80u >> x)) out[x] = kInk;
      }
    }
  }
  BitmapFont* font = BF_CreateEmpty(sheet);  // height 336 / 14 - 8 = 16
  if (!font) {
    IMG_Free(sheet);
    return nullptr;
  }
  BF_SetABCv(font, sDefaultFontABCData);
  BF_ApplySmoothing(font);
  return font;
}
