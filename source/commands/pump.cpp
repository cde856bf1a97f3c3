// Default pump hooks: nothing to pump without a window, a thread sleep, the monotonic clock.
#include "commands/pump.h"

#include <time.h>

namespace {

void PumpNothing() {}

void ThreadSleep(int32_t ms) {
  if (ms <= 0) return;
  timespec request{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&request, &request) != 0) {
  }
}

MonotonicTime ReadMonotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

PumpHooks sPumpHooks = {PumpNothing, ThreadSleep, ReadMonotonic};

}  // namespace

PumpHooks SYS_DefaultPumpHooks() { return {PumpNothing, ThreadSleep, ReadMonotonic}; }

void SYS_SetPumpHooks(const PumpHooks& hooks) {
  sPumpHooks.pumpMessages = hooks.pumpMessages ? hooks.pumpMessages : PumpNothing;
  sPumpHooks.sleepMilliseconds = hooks.sleepMilliseconds ? hooks.sleepMilliseconds : ThreadSleep;
  sPumpHooks.readClock = hooks.readClock ? hooks.readClock : ReadMonotonic;
}

void SYS_PumpMessages() { sPumpHooks.pumpMessages(); }
void SYS_SleepMilliseconds(int32_t ms) { sPumpHooks.sleepMilliseconds(ms); }
MonotonicTime SYS_ReadClock() { return sPumpHooks.readClock(); }
