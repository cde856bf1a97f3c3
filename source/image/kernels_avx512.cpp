// AVX-512 (F, BW, DQ) kernels: 16 pixels per step, compiled for those extensions function by
// function and chosen at run time only where the processor reports all three. Same formulas as
// the other sets (kernels_simd.inc); masks take the place of vector selects.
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

#undef SIMD_FN

namespace img {
namespace {
constexpr PixelKernels kAvx512{"avx512", CopyKernel, CopyTintKernel, BlendKernel, BlendTintKernel,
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
