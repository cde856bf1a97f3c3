// The monotonic clock; see monotonic_clock.h.
#include "common/monotonic_clock.h"

#include <time.h>

// Takes one CLOCK_MONOTONIC reading per call, which the two functions below flatten into a single
// 64-bit count.
MonotonicTime ReadMonotonicClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

int64_t MonotonicNanoseconds() {
  const MonotonicTime t = ReadMonotonicClock();
  return t.seconds * 1'000'000'000 + t.nanoseconds;
}

int64_t MonotonicMilliseconds() {
  const MonotonicTime t = ReadMonotonicClock();
  // Rounds down: 2 s and 1,999,999 ns give 2001.
  return t.seconds * 1000 + t.nanoseconds / 1'000'000;
}
