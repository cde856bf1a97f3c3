// The monotonic clock's three readings agree with each other.
#include "common/monotonic_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(MonotonicClock, ReadingsAreOrderedAndInTheirUnits) {
  const int64_t before = MonotonicNanoseconds();
  const int64_t ms = MonotonicMilliseconds();
  const MonotonicTime t = ReadMonotonicClock();
  const int64_t after = MonotonicNanoseconds();
  // Both bounds are cut down to whole milliseconds, so readings taken within one millisecond
  // compare equal. A millisecond reading that rounded up could pass the upper bound and fail.
  EXPECT_LE(before / 1'000'000, ms);
  EXPECT_LE(ms, after / 1'000'000);
  EXPECT_GE(t.nanoseconds, 0);
  EXPECT_LT(t.nanoseconds, 1'000'000'000);
  const int64_t tNs = t.seconds * 1'000'000'000 + t.nanoseconds;
  EXPECT_LE(before, tNs);
  EXPECT_LE(tNs, after);
}

}  // namespace
