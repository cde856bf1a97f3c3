// AVX2 kernels: 8 pixels per step, compiled for AVX2 function by function (no global -mavx2) and
// chosen at run time only where the processor reports AVX2.
#include <cstring>

#include "image/pixel_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

using V = __m256i;
constexpr int32_t kLanes = 8;
#define SIMD_FN __attribute__((target("avx2")))

SIMD_FN inline V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
SIMD_FN inline void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
SIMD_FN inline V Set1(int32_t v) { return _mm256_set1_epi32(v); }
SIMD_FN inline V And(V a, V b) { return _mm256_and_si256(a, b); }
SIMD_FN inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
SIMD_FN inline V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
SIMD_FN inline V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
SIMD_FN inline V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
template <int N> SIMD_FN inline V Srli16(V a) { return _mm256_srli_epi16(a, N); }
template <int N> SIMD_FN inline V Slli16(V a) { return _mm256_slli_epi16(a, N); }
template <int N> SIMD_FN inline V Srai16(V a) { return _mm256_srai_epi16(a, N); }
template <int N> SIMD_FN inline V Srli32(V a) { return _mm256_srli_epi32(a, N); }
template <int N> SIMD_FN inline V Slli32(V a) { return _mm256_slli_epi32(a, N); }
SIMD_FN inline V MulHi16u(V a, V b) { return _mm256_mulhi_epu16(a, b); }
SIMD_FN inline V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
// Each pixel's alpha byte in both of its 16-bit lanes, by one byte shuffle.
SIMD_FN inline V AlphaWords(V s) {
  // Per 128-bit half: bytes 3, 7, 11, 15 (the alphas) into the low byte of both words of their
  // pixel; 0x80 zeroes the high bytes.
  const V pick = _mm256_set_epi64x(static_cast<int64_t>(0x800F800F800B800Bull),
                                   static_cast<int64_t>(0x8007800780038003ull),
                                   static_cast<int64_t>(0x800F800F800B800Bull),
                                   static_cast<int64_t>(0x8007800780038003ull));
  return _mm256_shuffle_epi8(s, pick);
}
// (G << 8 in the low word, junk << 8 in the high word) -> G << 8 | 0x80 << 24, by one word blend.
SIMD_FN inline V GreenWithOpaqueAlpha(V gaShifted) {
  return _mm256_blend_epi16(gaShifted, _mm256_set1_epi32(static_cast<int32_t>(0x80000000u)), 0xAA);
}
// Per pixel: a where the sign bit of `sign` is set, else b (the float blend reads only that bit).
SIMD_FN inline V SelectBySign(V a, V b, V sign) {
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a),
                                               _mm256_castsi256_ps(sign)));
}
// True when every bit of mask is set in v.
SIMD_FN inline bool AllSetUnder(V v, V mask) { return _mm256_testc_si256(v, mask) != 0; }
// True when v & mask is zero everywhere.
SIMD_FN inline bool AllZeroUnder(V v, V mask) { return _mm256_testz_si256(v, mask) != 0; }
// Lanes of `mask` (all ones or all zeros) take a, the others b.
SIMD_FN inline V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }

}  // namespace

#include "image/kernels_simd.inc"

#undef SIMD_FN

namespace img {
namespace {
constexpr PixelKernels kAvx2{"avx2", CopyKernel, CopyTintKernel, BlendKernel, BlendTintKernel,
                             FillBlendKernel, FillSolidKernel, PixelBlendKernel};
}  // namespace
const PixelKernels* Avx2Kernels() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported ? &kAvx2 : nullptr;
}
}  // namespace img

#else

namespace img {
const PixelKernels* Avx2Kernels() { return nullptr; }
}  // namespace img

#endif
