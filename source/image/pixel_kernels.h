// Rectangle kernels behind the blitter and the fills (internal to the image module and its tests).
//
// One scalar set is the reference: plain per-pixel loops that read each source pixel just before
// writing its destination, left to right, top to bottom, so they are exact even when source and
// destination overlap. The SIMD sets (SSE2 everywhere on x86-64, AVX2 where the processor has it)
// must produce the same bits for non-overlapping rectangles, out-of-scale alphas (129..255)
// included: every blended channel is computed modulo 2^16 and kept to its low 8 bits, which 16-bit
// vector lanes reproduce exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace img {

// A w x h rectangle of destination pixels and, for the blits, of source pixels; strides in pixels.
struct PixelRect {
  uint32_t* dst;
  ptrdiff_t dstStride;
  const uint32_t* src;
  ptrdiff_t srcStride;
  int32_t w, h;
};

struct PixelKernels {
  const char* name;
  // Copy mode with a white colour: the source as it is. Source and destination must not overlap.
  void (*copy)(const PixelRect& r, uint32_t unused);
  // Copy mode with a non-white colour: 0x80 << 24 | ((s * c) >> 8 per channel).
  void (*copyTint)(const PixelRect& r, uint32_t colour);
  // Blend mode with a white colour of alpha a (1..255): sa 0 keeps d; else k = (sa * a) >> 7,
  // channels (d * (128 - k) + s * k) >> 7, alpha 128.
  void (*blend)(const PixelRect& r, uint32_t alpha);
  // Blend mode with a tinting colour: as blend, with t = (s * c) >> 8 instead of s.
  void (*blendTint)(const PixelRect& r, uint32_t colour);
  // Fill blend of a colour whose alpha is not 128 (src unused).
  void (*fillBlend)(const PixelRect& r, uint32_t colour);
  // Every pixel = value (src unused).
  void (*fillSolid)(const PixelRect& r, uint32_t value);
  // Pixel blend of a colour with alpha below 128 (src unused).
  void (*pixelBlend)(const PixelRect& r, uint32_t colour);
};

const PixelKernels& ScalarKernels();
const PixelKernels* Sse2Kernels();  // null where the build has no SSE2 code
const PixelKernels* Avx2Kernels();  // null where the build or the processor lacks AVX2
const PixelKernels* Avx512Kernels();  // null where the processor lacks AVX-512 F, BW and DQ
// The fastest set this processor runs; chosen once.
const PixelKernels& ActiveKernels();

// Single-pixel rules, shared by the scalar kernels, the primitives and the rasters.

// Channels (d * (128 - a) + c * a) >> 7, kept to 8 bits, alpha 128.
inline uint32_t MixChannels(uint32_t d, uint32_t c, uint32_t a) {
  uint32_t out = 0x80000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t dc = static_cast<int32_t>(d >> shift & 0xFF);
    const int32_t cc = static_cast<int32_t>(c >> shift & 0xFF);
    const int32_t mixed = (dc * (128 - static_cast<int32_t>(a)) + cc * static_cast<int32_t>(a)) >> 7;
    out |= (static_cast<uint32_t>(mixed) & 0xFF) << shift;
  }
  return out;
}

// (s * c) >> 8 per channel, alpha 0.
inline uint32_t TintChannels(uint32_t s, uint32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= ((s >> shift & 0xFF) * (c >> shift & 0xFF) >> 8) << shift;
  }
  return out;
}

// The fill blend of one pixel, with the colour's products precomputed by FillBlendTerms.
struct FillBlendTerms {
  int32_t scaled[3];  // (c * a) >> 7 for B, G, R
  int32_t keep;       // 128 - a
};

inline FillBlendTerms MakeFillBlendTerms(uint32_t colour) {
  const int32_t a = static_cast<int32_t>(colour >> 24);
  FillBlendTerms t{};
  for (int i = 0; i < 3; ++i) t.scaled[i] = (static_cast<int32_t>(colour >> (8 * i) & 0xFF) * a) >> 7;
  t.keep = 128 - a;
  return t;
}

inline uint32_t FillBlendPixel(uint32_t d, const FillBlendTerms& t) {
  uint32_t out = 0x80000000u;
  for (int i = 0; i < 3; ++i) {
    const int32_t dc = static_cast<int32_t>(d >> (8 * i) & 0xFF);
    out |= (static_cast<uint32_t>(t.scaled[i] + ((dc * t.keep) >> 7)) & 0xFF) << (8 * i);
  }
  return out;
}

}  // namespace img
