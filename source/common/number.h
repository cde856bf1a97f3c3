// Numbers to integers: the one conversion every "truncated toward zero" of renv goes through.
//
// Program numbers are doubles; commands, opcodes and the libraries take integers from them by
// truncation toward zero. A plain cast is undefined behaviour for NaN, infinities and values outside
// the target range, so every such conversion goes through these helpers instead:
//   NaN -> 0, values beyond the range saturate at its ends, everything else truncates toward zero.
#pragma once

#include <cstdint>
#include <limits>

namespace renv {

template <typename Int>
constexpr Int TruncTo(double d) {
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  // max()+1 is a power of two and exact as a double; max() itself may not be (64-bit).
  constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
  if (!(d == d)) return 0;  // NaN
  if (d <= lo) return std::numeric_limits<Int>::min();
  if (d >= hiExclusive) return std::numeric_limits<Int>::max();
  return static_cast<Int>(d);
}

// Truncates toward zero into 32 bits: NaN -> 0, saturating at INT32_MIN / INT32_MAX.
constexpr int32_t ToInt32(double d) { return TruncTo<int32_t>(d); }

// Truncates toward zero into 64 bits: NaN -> 0, saturating at INT64_MIN / INT64_MAX.
constexpr int64_t ToInt64(double d) { return TruncTo<int64_t>(d); }

}  // namespace renv
