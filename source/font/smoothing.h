// Edge smoothing of glyph sheets on raw pixels (the core of BF_ApplySmoothing).
#pragma once

#include <cstdint>
#include <span>

namespace renv::font {

// Smooths a width x height pixel buffer in place (pixels.size() must be width * height, else
// nothing happens). Every interior pixel becomes white with the alpha of its 3 x 3 alpha
// neighbourhood expanded by Scale3x and filtered 1 2 1 / 2 4 2 / 1 2 1; border pixels, and whole
// buffers narrower or shorter than 3, keep their values.
void SmoothAlpha(std::span<uint32_t> pixels, int32_t width, int32_t height);

// The smoothed alpha of centre E from its neighbourhood (A B C / D E F / G H I): the nine
// Scale3x sub-samples of E filtered down, E0 + E2 + E6 + E8 + 2 (E1 + E3 + E5 + E7) + 4 E4, / 16.
// constexpr so that the built-in font's smoothed glyphs are computed by the compiler.
constexpr uint32_t SmoothedAlpha(uint32_t A, uint32_t B, uint32_t C, uint32_t D, uint32_t E,
                                 uint32_t F, uint32_t G, uint32_t H, uint32_t I) {
  if (B == H || D == F) return E;  // all nine sub-samples are E: sum 16 E
  const uint32_t e0 = D == B ? D : E;
  const uint32_t e1 = (D == B && E != C) || (B == F && E != A) ? B : E;
  const uint32_t e2 = B == F ? F : E;
  const uint32_t e3 = (D == B && E != G) || (D == H && E != A) ? D : E;
  const uint32_t e5 = (B == F && E != I) || (H == F && E != C) ? F : E;
  const uint32_t e6 = D == H ? D : E;
  const uint32_t e7 = (D == H && E != I) || (H == F && E != G) ? H : E;
  const uint32_t e8 = H == F ? F : E;
  const uint32_t sum = e0 + e2 + e6 + e8 + 2 * (e1 + e3 + e5 + e7) + 4 * E;
  return sum >> 4;
}

}  // namespace renv::font
