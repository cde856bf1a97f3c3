// Feeds arbitrary bytes to the metrics-file parser. When they parse, the font gets those metrics
// (any 32-bit values, the line height included) and the bytes after the metrics are written as
// text into a small target and measured: the writer must stay inside the target and keep the
// pen well defined whatever the numbers. The same bytes are also tried as the glyph sheet, as
// the font loader reads it: whatever decodes and tiles into 16 x 14 cells is drawn from too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../stall_timeout.h"
#include "font/metrics_text.h"
#include "font/tovrik_font.h"
#include "image/stb_codec.h"
#include "image/tovrik_image.h"

namespace {

struct Fixture {
  BitmapFont* font;
  Image* target;
  Fixture() {
    // A 2-pixel-cell sheet keeps each iteration cheap; every cell is inked.
    font = BF_CreateEmpty(IMG_Create(32, 28, 0x80FFFFFFu));
    target = IMG_Create(48, 24, 0x80000000u);
  }
};

void WriteAll(const BitmapFont* font, Image* target, const std::string& text) {
  const int32_t seeds[][2] = {{0, 0}, {20, 10}, {INT32_MAX, INT32_MIN}, {-3, 23}};
  for (const auto& seed : seeds) {
    int32_t x = seed[0], y = seed[1];
    BF_Write(font, target, text.c_str(), &x, &y, 0x80FF8040u);
  }
  volatile int32_t width = BF_Width(font, text.c_str());
  (void)width;
}

}  // namespace

// A sheet that makes the decoder stall must show up as a timeout finding; sheets are held to
// 2^20 pixels, which decode in about two seconds at most under the sanitizers.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  renv::fuzz::AddDefaultTimeout(argc, argv, "-timeout=20");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  renv::font::FontMetrics metrics{};
  renv::font::ByteSpanSource source{std::span<const uint8_t>(data, size)};
  if (!renv::font::ParseMetrics(source, metrics)) return 0;
  fixture.font->abc = metrics.abc;
  fixture.font->height = metrics.height;
  // The scanner has looked one byte ahead of the last number; the text starts after it.
  const size_t textStart = source.pos;
  std::string text(reinterpret_cast<const char*>(data) + textStart, size - textStart);
  text.resize(std::min<size_t>(text.size(), 512));
  WriteAll(fixture.font, fixture.target, text);

  // Sheets the header declares larger than 2^20 pixels decode through the same code as smaller
  // ones, only slower (see fuzz_image).
  const std::span<const uint8_t> sheetBytes(data + textStart, size - textStart);
  int width = 0, height = 0;
  if (img::DecodedSize(sheetBytes, &width, &height) && int64_t{width} * height > (1 << 20)) {
    return 0;
  }
  Image* sheet = IMG_LoadFromMemory(sheetBytes);
  if (!sheet) return 0;
  // As BF_Load: cells must tile the sheet.
  if (sheet->width % kBfSheetCols != 0 || sheet->height % kBfSheetRows != 0) {
    IMG_Free(sheet);
    return 0;
  }
  BitmapFont* font = BF_CreateEmpty(sheet);
  if (!font) {
    IMG_Free(sheet);
    return 0;
  }
  font->abc = metrics.abc;
  font->height = metrics.height;
  WriteAll(font, fixture.target, text);
  BF_Free(font);
  return 0;
}
