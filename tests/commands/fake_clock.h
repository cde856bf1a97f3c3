// A fake monotonic clock for the waits: sleeping advances it, pumping runs a test's script.
// Installed for the life of one test fixture; no real time passes.
#pragma once

#include <cstdint>
#include <functional>

#include "commands/pump.h"

namespace cmdtest {

struct FakeClock {
  static inline int64_t nowMs = 0;          // the fake monotonic time in milliseconds
  static inline int64_t sleepStepMs = 1;    // how far one 1 ms sleep really advances it
  static inline int32_t pumps = 0;          // message dispatches so far
  static inline int32_t sleptMs = 0;        // sum of requested sleeps
  static inline std::function<void(int32_t pump)> onPump;  // runs at each dispatch

  static void Install(int64_t startMs) {
    nowMs = startMs;
    sleepStepMs = 1;
    pumps = 0;
    sleptMs = 0;
    onPump = nullptr;
    SYS_SetPumpHooks({Pump, Sleep, Read});
  }
  static void Uninstall() {
    onPump = nullptr;
    SYS_SetPumpHooks(SYS_DefaultPumpHooks());
  }

  static void Pump() {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  static void Sleep(int32_t ms) {
    sleptMs += ms;
    nowMs += ms * sleepStepMs;
  }
  static MonotonicTime Read() { return {nowMs / 1000, (nowMs % 1000) * 1000000}; }
};

}  // namespace cmdtest
