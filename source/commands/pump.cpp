// Default pump hooks: the window's message pump (which does nothing while there is no window and
// never starts the display system), its thread sleep, the monotonic clock.
#include "commands/pump.h"

#include <time.h>

#include "window/windowing.h"

namespace {

void PumpWindowMessages() { WIN_Update(); }

void WindowSleep(int32_t ms) { WIN_Sleep(ms); }

MonotonicTime ReadMonotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_nsec)};
}

PumpHooks sPumpHooks = {PumpWindowMessages, WindowSleep, ReadMonotonic};

}  // namespace

PumpHooks SYS_DefaultPumpHooks() { return {PumpWindowMessages, WindowSleep, ReadMonotonic}; }

void SYS_SetPumpHooks(const PumpHooks& hooks) {
  sPumpHooks.pumpMessages = hooks.pumpMessages ? hooks.pumpMessages : PumpWindowMessages;
  sPumpHooks.sleepMilliseconds = hooks.sleepMilliseconds ? hooks.sleepMilliseconds : WindowSleep;
  sPumpHooks.readClock = hooks.readClock ? hooks.readClock : ReadMonotonic;
}

void SYS_PumpMessages() { sPumpHooks.pumpMessages(); }
void SYS_SleepMilliseconds(int32_t ms) { sPumpHooks.sleepMilliseconds(ms); }
MonotonicTime SYS_ReadClock() { return sPumpHooks.readClock(); }
