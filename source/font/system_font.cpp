// Fonts from installed system fonts: the platform-independent half. The font engine hands over
// masks and pen metrics (system_font.h); everything that decides where pixels land is here, so it
// is exact and testable without any installed font.
#include "font/system_font.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/cp1252.h"
#include "image/tovrik_image.h"

namespace renv::font {
namespace {

constexpr uint32_t kInk = 0x80FFFFFFu;
constexpr uint32_t kBackground = 0x00FFFFFFu;  // transparent white

struct InkBox {
  int32_t x0, y0, x1, y1;  // mask coordinates, exclusive right and bottom; empty if x0 >= x1
};

InkBox FindInk(const RasterGlyph& g) {
  InkBox box{g.width, g.rows, 0, 0};
  if (g.width <= 0 || g.rows <= 0 ||
      g.mask.size() < static_cast<size_t>(g.width) * static_cast<size_t>(g.rows)) {
    return InkBox{0, 0, 0, 0};
  }
  for (int32_t y = 0; y < g.rows; ++y) {
    const uint8_t* row = &g.mask[static_cast<size_t>(y) * static_cast<size_t>(g.width)];
    for (int32_t x = 0; x < g.width; ++x) {
      if (!row[x]) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x + 1);
      box.y1 = std::max(box.y1, y + 1);
    }
  }
  if (box.x0 >= box.x1) return InkBox{0, 0, 0, 0};
  return box;
}

// Sets the cell-relative rectangle [x0, x1) x [y0, y1) to ink, clipped to the cell.
void FillInCell(Image* sheet, int32_t cellX, int32_t cellY, int32_t cw, int32_t ch, int64_t x0,
                int64_t y0, int64_t x1, int64_t y1) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, cw);
  y1 = std::min<int64_t>(y1, ch);
  for (int64_t y = y0; y < y1; ++y) {
    uint32_t* row = sheet->buffer + (cellY + y) * sheet->width + cellX;
    for (int64_t x = x0; x < x1; ++x) row[x] = kInk;
  }
}

}  // namespace

uint32_t Cp1252ToUnicode(uint8_t code) {
  return Cp1252IsAssigned(code) ? Cp1252ToCodePoint(code) : 0;
}

BitmapFont* BuildSystemFont(const RasterFace& face, bool underline) {
  std::array<AbcWidth, kBfCharCount> abc{};
  std::array<InkBox, kBfCharCount> ink{};
  int64_t maxWidth = 0;
  for (size_t i = 0; i < face.glyphs.size(); ++i) {
    const RasterGlyph& g = face.glyphs[i];
    ink[i] = FindInk(g);
    if (ink[i].x0 < ink[i].x1) {
      const int32_t a = g.left + ink[i].x0;
      const int32_t b = ink[i].x1 - ink[i].x0;
      abc[i] = AbcWidth{a, b, g.advance - a - b};
    } else {
      abc[i] = AbcWidth{0, 0, g.advance};
    }
    maxWidth = std::max<int64_t>({maxWidth, abc[i].b, g.advance});
  }
  const int64_t height = int64_t{face.ascent} + face.descent;
  const int64_t cw = maxWidth + 2 * kBfCellMargin;
  const int64_t ch = height + 2 * kBfCellMargin;
  if (height <= 0 || cw * kBfSheetCols * ch * kBfSheetRows > kBfMaxSheetPixels) return nullptr;

  Image* sheet = IMG_Create(static_cast<int32_t>(cw * kBfSheetCols),
                            static_cast<int32_t>(ch * kBfSheetRows), kBackground);
  if (!sheet) return nullptr;
  const int32_t cellW = static_cast<int32_t>(cw);
  const int32_t cellH = static_cast<int32_t>(ch);
  for (size_t i = 0; i < face.glyphs.size(); ++i) {
    const RasterGlyph& g = face.glyphs[i];
    const int32_t cellX = static_cast<int32_t>(i % kBfSheetCols) * cellW;
    const int32_t cellY = static_cast<int32_t>(i / kBfSheetCols) * cellH;
    const InkBox& box = ink[i];
    // Ink column box.x0 lands on cell x 4; mask row y lands on cell y 4 + top + y.
    for (int32_t y = box.y0; y < box.y1; ++y) {
      const int64_t cy = int64_t{kBfCellMargin} + g.top + y;
      if (cy < 0 || cy >= cellH) continue;
      const uint8_t* row = &g.mask[static_cast<size_t>(y) * static_cast<size_t>(g.width)];
      uint32_t* out = sheet->buffer + (cellY + cy) * sheet->width + cellX;
      for (int32_t x = box.x0; x < box.x1; ++x) {
        const int64_t cx = int64_t{kBfCellMargin} + (x - box.x0);
        if (row[x] && cx < cellW) out[cx] = kInk;
      }
    }
    if (underline) {
      // The pen sits at cell x 4 - A; the line runs under the whole advance, as the platform's
      // text output draws it, so underlined text shows one unbroken line.
      const int64_t penX = int64_t{kBfCellMargin} - abc[i].a;
      const int64_t top = int64_t{kBfCellMargin} + face.underlineTop;
      FillInCell(sheet, cellX, cellY, cellW, cellH, penX, top, penX + g.advance,
                 top + std::max(face.underlineThickness, 1));
    }
  }
  BitmapFont* font = BF_CreateEmpty(sheet);
  if (!font) {
    IMG_Free(sheet);
    return nullptr;
  }
  font->height = static_cast<int32_t>(height);
  font->abc = abc;
  return font;
}

}  // namespace renv::font

BitmapFont* BF_Create(const char* name, int32_t size, bool bold, bool italic, bool underline,
                      bool smooth) {
  renv::font::FaceRequest request{};
  if (name) request.name.assign(name, strnlen(name, renv::font::kMaxFaceNameBytes));
  request.size = size;
  request.bold = bold;
  request.italic = italic;
  auto face = std::make_unique<renv::font::RasterFace>();
  if (!renv::font::RasterizeSystemFace(request, *face)) return nullptr;
  BitmapFont* font = renv::font::BuildSystemFont(*face, underline);
  if (font && smooth) BF_ApplySmoothing(font);
  return font;
}
