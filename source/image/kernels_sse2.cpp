// SSE2 kernels: 4 pixels per step. SSE2 is part of every x86-64 processor, so this set needs no
// run-time check and is the floor wherever AVX2 is missing.
#include <cstring>

#include "image/pixel_kernels.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <emmintrin.h>

namespace {

using V = __m128i;
constexpr int32_t kLanes = 4;
#define SIMD_FN

inline V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Set1(int32_t v) { return _mm_set1_epi32(v); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V Add16(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
inline V Mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
template <int N> inline V Srli16(V a) { return _mm_srli_epi16(a, N); }
template <int N> inline V Slli16(V a) { return _mm_slli_epi16(a, N); }
template <int N> inline V Srai16(V a) { return _mm_srai_epi16(a, N); }
template <int N> inline V Srli32(V a) { return _mm_srli_epi32(a, N); }
template <int N> inline V Slli32(V a) { return _mm_slli_epi32(a, N); }
inline V MulHi16u(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
// Each pixel's alpha byte in both of its 16-bit lanes.
inline V AlphaWords(V s) {
  const V a = _mm_srli_epi32(s, 24);
  return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}
// (G << 8 in the low word, junk << 8 in the high word) -> G << 8 | 0x80 << 24.
inline V GreenWithOpaqueAlpha(V gaShifted) {
  return _mm_or_si128(_mm_and_si128(gaShifted, _mm_set1_epi32(0x0000FF00)),
                      _mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
}
// Lanes of `mask` (all ones or all zeros) take a, the others b.
inline V Select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
// Per pixel: a where the sign bit of `sign` is set, else b.
inline V SelectBySign(V a, V b, V sign) { return Select(_mm_srai_epi32(sign, 31), a, b); }
// True when every bit of mask is set in v.
inline bool AllSetUnder(V v, V mask) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, mask), mask)) == 0xFFFF;
}
// True when v & mask is zero everywhere.
inline bool AllZeroUnder(V v, V mask) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, mask), _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

#include "image/kernels_simd.inc"

#undef SIMD_FN

namespace img {
namespace {
constexpr PixelKernels kSse2{"sse2", CopyKernel, CopyTintKernel, BlendKernel, BlendTintKernel,
                             FillBlendKernel, FillSolidKernel, PixelBlendKernel};
}  // namespace
const PixelKernels* Sse2Kernels() { return &kSse2; }
}  // namespace img

#else

namespace img {
const PixelKernels* Sse2Kernels() { return nullptr; }
}  // namespace img

#endif
