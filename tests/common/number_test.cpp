/*
 * Checks the double to integer conversions against a table in which one input carries both
 * expected results, so 2147483648.0 is seen to saturate in 32 bits and to pass unchanged in 64.
 * NaN must give 0.
 */
#include "common/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using renv::ToInt32;
using renv::ToInt64;

struct Case {
  double in;
  int32_t out32;
  int64_t out64;
};

TEST(Number, TruncatesTowardZeroAndSaturates) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {2.9, 2, 2},
      {-2.9, -2, -2},
      {2147483647.0, INT32_MAX, 2147483647LL},
      {2147483647.9, INT32_MAX, 2147483647LL},
      {2147483648.0, INT32_MAX, 2147483648LL},
      {-2147483648.0, INT32_MIN, -2147483648LL},
      {-2147483648.9, INT32_MIN, -2147483648LL},
      {-2147483649.0, INT32_MIN, -2147483649LL},
      {1e300, INT32_MAX, INT64_MAX},
      {-1e300, INT32_MIN, INT64_MIN},
      {9223372036854775808.0, INT32_MAX, INT64_MAX},
      {-9223372036854775808.0, INT32_MIN, INT64_MIN},
      {inf, INT32_MAX, INT64_MAX},
      {-inf, INT32_MIN, INT64_MIN},
      {std::nan(""), 0, 0},
      {-std::nan(""), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt32(c.in), c.out32) << c.in;
    EXPECT_EQ(ToInt64(c.in), c.out64) << c.in;
  }
}

// A static_assert needs a constant expression, so the build breaks if ToInt32 can no longer run at
// compile time, which the loop above would not notice.
static_assert(ToInt32(-7.5) == -7);
static_assert(ToInt32(1e10) == INT32_MAX);

}  // namespace
