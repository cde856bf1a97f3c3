// Feeds arbitrary bytes to the metrics-file parser. When they parse, the font gets those metrics
// (any 32-bit values, the line height included) and the bytes after the metrics are written as
// text into a small target and measured: the writer must stay inside the target and keep the
// pen well defined whatever the numbers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "font/metrics_text.h"
#include "font/tovrik_font.h"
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

}  // namespace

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
  const int32_t seeds[][2] = {{0, 0}, {20, 10}, {INT32_MAX, INT32_MIN}, {-3, 23}};
  for (const auto& seed : seeds) {
    int32_t x = seed[0], y = seed[1];
    BF_Write(fixture.font, fixture.target, text.c_str(), &x, &y, 0x80FF8040u);
  }
  volatile int32_t width = BF_Width(fixture.font, text.c_str());
  (void)width;
  return 0;
}
