// AVX-512 (F, BW, DQ) kernels: 16 pixels per step, compiled for those extensions function by
// function and chosen at run time only where the processor reports all three. Same formulas as
// the other sets (kernels_simd.inc); masks take the place of vector selects, and the plain blend
// at full alpha, the usual sprite, has a kernel of its own below that stores under masks.
#include <cstring>

#include "image/pixel_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

using V = __m512i;
constexpr int32_t kLanes = 16;
#define SIMD_FN __attribute__((target("avx512f,avx512bw,avx512dq")))

SIMD_FN inline V Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
SIMD_FN inline void Store(uint32_t* p, V v) { _mm512_storeu_si512(p, v); }
SIMD_FN inline V Set1(int32_t v) { return _mm512_set1_epi32(v); }
SIMD_FN inline V And(V a, V b) { return _mm512_and_si512(a, b); }
SIMD_FN inline V Or(V a, V b) { return _mm512_or_si512(a, b); }
SIMD_FN inline V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
SIMD_FN inline V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
SIMD_FN inline V Mullo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
SIMD_FN inline V MulHi16u(V a, V b) { return _mm512_mulhi_epu16(a, b); }
template <int N> SIMD_FN inline V Srli16(V a) { return _mm512_srli_epi16(a, N); }
template <int N> SIMD_FN inline V Slli16(V a) { return _mm512_slli_epi16(a, N); }
template <int N> SIMD_FN inline V Srai16(V a) { return _mm512_srai_epi16(a, N); }
// A comparison as a vector of all-ones / all-zeros pixels, for Select.
SIMD_FN inline V CmpEq32(V a, V b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
// Lanes of `mask` (all ones or all zeros) take a, the others b.
SIMD_FN inline V Select(V mask, V a, V b) { return _mm512_mask_blend_epi32(_mm512_movepi32_mask(mask), b, a); }
// Per pixel: a where the sign bit of `sign` is set, else b.
SIMD_FN inline V SelectBySign(V a, V b, V sign) {
  return _mm512_mask_blend_epi32(_mm512_movepi32_mask(sign), b, a);
}
// Each pixel's alpha byte in both of its 16-bit lanes, by one byte shuffle per 128-bit quarter.
SIMD_FN inline V AlphaWords(V s) {
  const V pick = _mm512_set4_epi64(static_cast<int64_t>(0x800F800F800B800Bull),
                                   static_cast<int64_t>(0x8007800780038003ull),
                                   static_cast<int64_t>(0x800F800F800B800Bull),
                                   static_cast<int64_t>(0x8007800780038003ull));
  return _mm512_shuffle_epi8(s, pick);
}
// (G << 8 in the low word, junk << 8 in the high word) -> G << 8 | 0x80 << 24.
SIMD_FN inline V GreenWithOpaqueAlpha(V gaShifted) {
  return _mm512_mask_blend_epi16(0xAAAAAAAAu, gaShifted, _mm512_set1_epi32(static_cast<int32_t>(0x80000000u)));
}
// True when every bit of mask is set in v.
SIMD_FN inline bool AllSetUnder(V v, V mask) {
  return _mm512_cmpneq_epi32_mask(_mm512_and_si512(v, mask), mask) == 0;
}
// True when v & mask is zero everywhere.
SIMD_FN inline bool AllZeroUnder(V v, V mask) { return _mm512_test_epi32_mask(v, mask) == 0; }

}  // namespace

#include "image/kernels_simd.inc"

namespace {

// The constants of MixFullAlpha, made once per call.
struct FullAlphaTerms {
  V channelMask;  // 0x00FF00FF
  V alphaWord;    // 0x80000000: the alpha 128 of every result, in the high word of the ga lanes
  V alphaPick;    // AlphaWords' byte shuffle
};

// Sixteen pixels of the blend at full alpha (k = source alpha), the formula of BlendRows. Pixels
// whose source alpha is 0 come out wrong; the caller's store mask leaves them alone. One masked
// shift joins green and alpha: low words take G << 8, high words keep 0x8000.
SIMD_FN inline V MixFullAlpha(V s, V d, const FullAlphaTerms& c) {
  const V k = _mm512_shuffle_epi8(s, c.alphaPick);
  const V rb = MixLanes(And(d, c.channelMask), And(s, c.channelMask), k);
  const V ga = MixLanes(Srli16<8>(d), Srli16<8>(s), k);
  return Or(And(rb, c.channelMask), _mm512_mask_slli_epi16(c.alphaWord, 0x55555555u, ga, 8));
}

// The blend of a white colour at alpha 128, the usual sprite, with masked stores in place of
// selects. A group whose alphas are all 0 or 128 stores its source where the alpha is not 0,
// without reading the destination; any other group is mixed and stored under the same mask. A
// row's last w % 16 pixels are one more group, loaded and stored under the mask of the pixels
// that exist (the lanes past the row load as alpha 0, which keeps them out of the store).
SIMD_FN void BlendFullAlphaRows(const img::PixelRect& r) {
  V lowAlphaBits = Set1(0x7F000000);
  V alphaByte = Set1(static_cast<int32_t>(0xFF000000u));
  FullAlphaTerms c{Set1(0x00FF00FF), Set1(static_cast<int32_t>(0x80000000u)),
                   _mm512_set4_epi64(static_cast<int64_t>(0x800F800F800B800Bull),
                                     static_cast<int64_t>(0x8007800780038003ull),
                                     static_cast<int64_t>(0x800F800F800B800Bull),
                                     static_cast<int64_t>(0x8007800780038003ull))};
  // Opaque to the compiler, so that the constants stay in registers for the whole call: GCC
  // otherwise rebuilds some of them for every row, which cost 32-pixel sprites about a tenth
  // of their time.
  __asm__("" : "+v"(lowAlphaBits), "+v"(alphaByte), "+v"(c.channelMask), "+v"(c.alphaWord), "+v"(c.alphaPick));
  const int32_t w = r.w, h = r.h, vectorW = w - w % kLanes;
  const __mmask16 tail = static_cast<__mmask16>((1u << (w % kLanes)) - 1);
  const ptrdiff_t dstStride = r.dstStride, srcStride = r.srcStride;
  uint32_t* dRow = r.dst;
  const uint32_t* sRow = r.src;
  for (int32_t y = 0; y < h; ++y, dRow += dstStride, sRow += srcStride) {
    for (int32_t x = 0; x < vectorW; x += kLanes) {
      const V s = Load(sRow + x);
      const __mmask16 drawn = _mm512_test_epi32_mask(s, alphaByte);
      if (_mm512_test_epi32_mask(s, lowAlphaBits) == 0) {
        _mm512_mask_storeu_epi32(dRow + x, drawn, s);
        continue;
      }
      // One load of the destination, in a register: left to itself the compiler folds it into
      // the two instructions that split it, and two unaligned loads cost more than one.
      V d = Load(dRow + x);
      __asm__("" : "+v"(d));
      _mm512_mask_storeu_epi32(dRow + x, drawn, MixFullAlpha(s, d, c));
    }
    if (tail != 0) {
      const V s = _mm512_maskz_loadu_epi32(tail, sRow + vectorW);
      const V d = _mm512_maskz_loadu_epi32(tail, dRow + vectorW);
      _mm512_mask_storeu_epi32(dRow + vectorW, _mm512_test_epi32_mask(s, alphaByte), MixFullAlpha(s, d, c));
    }
  }
}

SIMD_FN void BlendWithMasks(const img::PixelRect& r, uint32_t alpha) {
  if (alpha == 128) {
    BlendFullAlphaRows(r);
  } else {
    BlendKernel(r, alpha);
  }
}

}  // namespace

#undef SIMD_FN

namespace img {
namespace {
constexpr PixelKernels kAvx512{"avx512", CopyKernel, CopyTintKernel, BlendWithMasks, BlendTintKernel,
                               FillBlendKernel, FillSolidKernel, PixelBlendKernel};
}  // namespace
const PixelKernels* Avx512Kernels() {
  static const bool supported = __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512dq");
  return supported ? &kAvx512 : nullptr;
}
}  // namespace img

#else

namespace img {
const PixelKernels* Avx512Kernels() { return nullptr; }
}  // namespace img

#endif
