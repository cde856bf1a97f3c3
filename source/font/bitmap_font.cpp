// The font record, its file pair and text drawing.
//
// The writer keeps the pen in 64 bits and clamps it after every step, so no metrics (a hostile
// metrics file may hold INT32_MAX everywhere) can overflow it; only cells that touch the target's
// clip rectangle reach the blitter, which therefore always sees small, sane coordinates.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "font/metrics_text.h"
#include "font/tovrik_font.h"
#include "image/file_io.h"
#include "image/tovrik_image.h"

namespace {

// Wide enough that no realistic text saturates a running sum, narrow enough that adding one
// character's advance (three 32-bit values) can never overflow 64 bits.
constexpr int64_t kPenLimit = int64_t{1} << 62;

int64_t ClampPen(int64_t v) { return std::clamp(v, -kPenLimit, kPenLimit); }

int32_t ToInt32Saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t Advance(const AbcWidth& m) { return int64_t{m.a} + m.b + m.c; }

BitmapFont* NewFont(Image* image) {
  auto* font = new (std::nothrow) BitmapFont{};
  if (font) font->image = image;
  return font;
}

}  // namespace

BitmapFont* BF_CreateEmpty(Image* image) {
  if (!image) return nullptr;
  BitmapFont* font = NewFont(image);
  if (!font) return nullptr;
  font->height = image->height / kBfSheetRows - 2 * kBfCellMargin;
  const int32_t glyphWidth = image->width / kBfSheetCols - 2 * kBfCellMargin;
  font->abc.fill(AbcWidth{0, glyphWidth, 0});
  return font;
}

BitmapFont* BF_Load(const char* name) {
  if (!name) return nullptr;
  const std::string base(name);
  renv::font::FontMetrics metrics{};
  {
    std::FILE* file = img::OpenRegularFile((base + ".txt").c_str(), "r");
    if (!file) return nullptr;
    renv::font::FileSource source{file};
    const bool parsed = renv::font::ParseMetrics(source, metrics);
    std::fclose(file);
    if (!parsed) return nullptr;
  }
  Image* sheet = IMG_Load((base + ".png").c_str());
  if (!sheet) return nullptr;
  // Cells must tile the sheet exactly: a sheet that does not divide would leave glyph columns
  // and rows that no cell owns, which is a broken file rather than a font.
  if (sheet->width % kBfSheetCols != 0 || sheet->height % kBfSheetRows != 0) {
    IMG_Free(sheet);
    return nullptr;
  }
  BitmapFont* font = NewFont(sheet);
  if (!font) {
    IMG_Free(sheet);
    return nullptr;
  }
  font->abc = metrics.abc;
  font->height = metrics.height;
  return font;
}

int BF_Save(const BitmapFont* font, const char* name) {
  if (!font || !name) return 0;
  const std::string base(name);
  std::string text;
  char line[48];
  for (const AbcWidth& m : font->abc) {
    const int n = std::snprintf(line, sizeof line, "%d %d %d\n", m.a, m.b, m.c);
    text.append(line, static_cast<size_t>(n));
  }
  text.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%d\n", font->height)));
  // Each file of the pair is replaced only once it is completely written, so a failed save
  // (a full disk) leaves the previous file whole.
  const std::string metrics = base + ".txt";
  if (!img::WriteFileAtomically(metrics.c_str(),
                                {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
    return 0;
  }
  // The sheet's outcome is deliberately not reported: callers learn only whether the metrics
  // file could be written.
  if (font->image) IMG_Save(font->image, (base + ".png").c_str());
  return 1;
}

void BF_Free(BitmapFont* font) {
  if (!font) return;
  IMG_Free(font->image);
  delete font;
}

void BF_SetABC(BitmapFont* font, int32_t index, int32_t a, int32_t b, int32_t c) {
  if (!font || index < 0 || index >= kBfCharCount) return;
  font->abc[static_cast<size_t>(index)] = AbcWidth{a, b, c};
}

void BF_SetABCv(BitmapFont* font, std::span<const int32_t, kBfAbcCount> metrics) {
  if (!font) return;
  for (size_t i = 0; i < font->abc.size(); ++i) {
    font->abc[i] = AbcWidth{metrics[3 * i], metrics[3 * i + 1], metrics[3 * i + 2]};
  }
}

void BF_Write(const BitmapFont* font, Image* target, const char* text, int32_t* x, int32_t* y,
              uint32_t colour) {
  if (!font || !font->image || !target || !text || !x || !y) return;
  const Image* sheet = font->image;
  const int32_t cw = sheet->width / kBfSheetCols;
  const int32_t ch = sheet->height / kBfSheetRows;
  const int64_t left = *x;
  int64_t penX = *x;
  int64_t penY = *y;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned k = *p;
    if (k == 13) {
      penX = left;
      penY = ClampPen(penY + font->height);
      continue;
    }
    if (k < kBfFirstChar) continue;
    const unsigned i = k - kBfFirstChar;
    const AbcWidth& m = font->abc[i];
    penX = ClampPen(penX + m.a);
    const int64_t cellX = penX - kBfCellMargin;
    const int64_t cellY = penY - kBfCellMargin;
    // Cells wholly outside the clip rectangle are skipped here; the blitter would draw nothing
    // for them, and skipping keeps far-off pen positions out of its 32-bit arithmetic.
    if (cellX < target->clipRight && cellX + cw > target->clipX && cellY < target->clipBottom &&
        cellY + ch > target->clipY) {
      IMG_DrawImage(target, static_cast<int32_t>(cellX), static_cast<int32_t>(cellY), sheet,
                    static_cast<int32_t>(i % kBfSheetCols) * cw,
                    static_cast<int32_t>(i / kBfSheetCols) * ch, cw, ch, colour, 1);
    }
    penX = ClampPen(penX + int64_t{m.b} + m.c);
  }
  *x = ToInt32Saturated(penX);
  *y = ToInt32Saturated(penY);
}

int32_t BF_Width(const BitmapFont* font, const char* text) {
  if (!font || !text) return 0;
  int64_t width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < kBfFirstChar) continue;
    width = ClampPen(width + Advance(font->abc[*p - kBfFirstChar]));
  }
  return ToInt32Saturated(width);
}
