// SSE2 kernels: 4 pixels per step. SSE2 is part of every x86-64 processor, so this set needs no
// run-time check and is the floor wherever AVX2 is missing.
#include "image/pixel_kernels.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <emmintrin.h>

namespace {

using V = __m128i;
constexpr int32_t kLanes = 4;
constexpr int kAllMask = 0xFFFF;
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
inline V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
inline int MoveMask(V a) { return _mm_movemask_epi8(a); }
// Lanes of `mask` (all ones or all zeros) take a, the others b.
inline V Select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

}  // namespace

#include "image/kernels_simd.inc"

#undef SIMD_FN

namespace img {
namespace {
constexpr PixelKernels kSse2{"sse2", CopyTintKernel, BlendKernel, BlendTintKernel,
                             FillBlendKernel, FillSolidKernel, PixelBlendKernel};
}  // namespace
const PixelKernels* Sse2Kernels() { return &kSse2; }
}  // namespace img

#else

namespace img {
const PixelKernels* Sse2Kernels() { return nullptr; }
}  // namespace img

#endif
