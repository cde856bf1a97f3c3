// The seam between the waiting commands and the window: pumping messages, sleeping, the clock.
//
// SleepMS, FrameSleepMS and the line input wait in 1 ms steps and dispatch window messages
// between the steps, so the event sinks run while they wait. By default they go to the window
// (WIN_Update, which pumps nothing while there is no window, and WIN_Sleep). Unit tests install
// a fake clock whose sleep advances it, so pacing and the click latch are tested without real
// time.
#pragma once

#include <cstdint>

#include "common/monotonic_clock.h"

struct PumpHooks {
  void (*pumpMessages)();              // dispatch pending window messages (runs the sinks)
  void (*sleepMilliseconds)(int32_t);  // sleep about that many milliseconds
  MonotonicTime (*readClock)();        // the monotonic clock
};

// The hooks in force at process start: WIN_Update, WIN_Sleep and ReadMonotonicClock.
PumpHooks SYS_DefaultPumpHooks();
// Replaces all three hooks (the window layer at its start, unit tests); null members fall back to
// the defaults.
void SYS_SetPumpHooks(const PumpHooks& hooks);

void SYS_PumpMessages();
void SYS_SleepMilliseconds(int32_t ms);
MonotonicTime SYS_ReadClock();
