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

}  // namespace renv::font
