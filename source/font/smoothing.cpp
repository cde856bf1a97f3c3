// Glyph edge smoothing: Scale3x up, a 3 x 3 binomial filter down, on the alpha channel only.
//
// Scale3x turns each pixel into nine sub-samples that follow diagonal edges and leave straight
// edges alone; averaging them back gives the stair-steps of a monochrome glyph intermediate
// alphas while straight stems stay sharp. All reads see the alphas as they were before the pass.
#include "font/smoothing.h"

#include <vector>

#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace renv::font {

void SmoothAlpha(std::span<uint32_t> pixels, int32_t width, int32_t height) {
  if (width < 3 || height < 3) return;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  if (pixels.size() != w * h) return;
  std::vector<uint8_t> alpha(w * h);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(pixels[i] >> 24);
  for (size_t y = 1; y + 1 < h; ++y) {
    const uint8_t* up = &alpha[(y - 1) * w];
    const uint8_t* mid = &alpha[y * w];
    const uint8_t* down = &alpha[(y + 1) * w];
    uint32_t* out = &pixels[y * w];
    for (size_t x = 1; x + 1 < w; ++x) {
      const uint32_t a = SmoothedAlpha(up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x],
                                       mid[x + 1], down[x - 1], down[x], down[x + 1]);
      out[x] = a << 24 | 0x00FFFFFFu;
    }
  }
}

}  // namespace renv::font

void BF_ApplySmoothing(BitmapFont* font) {
  if (!font || !font->image) return;
  Image* sheet = font->image;
  const size_t count = static_cast<size_t>(sheet->width) * static_cast<size_t>(sheet->height);
  renv::font::SmoothAlpha(std::span<uint32_t>(sheet->buffer, count), sheet->width, sheet->height);
}
