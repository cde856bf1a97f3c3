// The monotonic clock: the one place the runtime reads it.
//
// Waits, frame pacing, the window's presentation pacing and the run statistics all measure
// intervals, so they read a clock that never jumps with the calendar. The waiting commands read it
// through their pump hooks (commands/pump.h), which tests and fuzzers replace with a fake clock;
// everything else calls these directly.
#pragma once

#include <cstdint>

struct MonotonicTime {
  int64_t seconds;
  int64_t nanoseconds;  // 0 to 999,999,999
};

MonotonicTime ReadMonotonicClock();
// The same as one count since the clock's origin (a point before the process started).
int64_t MonotonicNanoseconds();
int64_t MonotonicMilliseconds();
