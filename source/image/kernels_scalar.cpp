// The reference kernels: per-pixel loops that state each rule once. The SIMD sets are tested
// against these bit for bit, and the blitter falls back to them when a self-blit overlaps.
#include "image/pixel_kernels.h"

namespace img {
namespace {

void Copy(const PixelRect& r, uint32_t) {
  uint32_t* dRow = r.dst;
  const uint32_t* sRow = r.src;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride, sRow += r.srcStride) {
    // Each row is copied on its own because a stride may be wider than w; the cast makes the byte
    // count a size_t product.
    std::memcpy(dRow, sRow, static_cast<size_t>(r.w) * sizeof(uint32_t));
  }
}

void CopyTint(const PixelRect& r, uint32_t colour) {
  uint32_t* dRow = r.dst;
  const uint32_t* sRow = r.src;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride, sRow += r.srcStride) {
    // TintChannels returns alpha 0, so the OR sets alpha to 128 whatever the source held. A
    // channel of 200 tinted by 128 gives 25600 >> 8 = 100.
    for (int32_t x = 0; x < r.w; ++x) dRow[x] = 0x80000000u | TintChannels(sRow[x], colour);
  }
}

void Blend(const PixelRect& r, uint32_t alpha) {
  uint32_t* dRow = r.dst;
  const uint32_t* sRow = r.src;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride, sRow += r.srcStride) {
    for (int32_t x = 0; x < r.w; ++x) {
      const uint32_t s = sRow[x];
      const uint32_t sa = s >> 24;
      // Not just a shortcut: MixChannels with weight 0 would keep the colour but force the
      // destination's alpha to 128.
      if (sa == 0) continue;
      // With sa 128 and alpha 64 the weight is 64, so d = 100 and s = 200 mix to 150.
      dRow[x] = MixChannels(dRow[x], s, (sa * alpha) >> 7);
    }
  }
}

void BlendTint(const PixelRect& r, uint32_t colour) {
  const uint32_t alpha = colour >> 24;
  uint32_t* dRow = r.dst;
  const uint32_t* sRow = r.src;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride, sRow += r.srcStride) {
    for (int32_t x = 0; x < r.w; ++x) {
      const uint32_t s = sRow[x];
      const uint32_t sa = s >> 24;
      if (sa == 0) continue;
      // The weight comes from the untinted pixel, since tinting drops alpha.
      dRow[x] = MixChannels(dRow[x], TintChannels(s, colour), (sa * alpha) >> 7);
    }
  }
}

void FillBlend(const PixelRect& r, uint32_t colour) {
  // Colour and destination products are shifted separately, so rounding differs from MixChannels:
  // c = d = 1 at alpha 64 gives 0 here, 1 there.
  const FillBlendTerms terms = MakeFillBlendTerms(colour);
  uint32_t* dRow = r.dst;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride) {
    for (int32_t x = 0; x < r.w; ++x) dRow[x] = FillBlendPixel(dRow[x], terms);
  }
}

void FillSolid(const PixelRect& r, uint32_t value) {
  uint32_t* dRow = r.dst;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride) {
    for (int32_t x = 0; x < r.w; ++x) dRow[x] = value;
  }
}

void PixelBlend(const PixelRect& r, uint32_t colour) {
  const uint32_t alpha = colour >> 24;
  uint32_t* dRow = r.dst;
  for (int32_t y = 0; y < r.h; ++y, dRow += r.dstStride) {
    for (int32_t x = 0; x < r.w; ++x) dRow[x] = MixChannels(dRow[x], colour, alpha);
  }
}

// Entries are positional and share one signature, so a swapped pair would still compile.
constexpr PixelKernels kScalar{"scalar", Copy, CopyTint, Blend, BlendTint, FillBlend, FillSolid, PixelBlend};

}  // namespace

const PixelKernels& ScalarKernels() { return kScalar; }

const PixelKernels& ActiveKernels() {
  // The static is initialised once, on the first call, even with concurrent callers.
  static const PixelKernels& chosen = [] () -> const PixelKernels& {
    // Widest set first; a null falls through to the next.
    if (const PixelKernels* k = Avx512Kernels()) return *k;
    if (const PixelKernels* k = Avx2Kernels()) return *k;
    if (const PixelKernels* k = Sse2Kernels()) return *k;
    return kScalar;
  }();
  return chosen;
}

}  // namespace img
