// Default pump hooks: the window's message pump (which does nothing while there is no window and
// never starts the display system), its thread sleep, the monotonic clock.
#include "commands/pump.h"

#include "window/windowing.h"

namespace {

void PumpWindowMessages() { WIN_Update(); }

void WindowSleep(int32_t ms) { WIN_Sleep(ms); }

PumpHooks sPumpHooks = {PumpWindowMessages, WindowSleep, ReadMonotonicClock};

}  // namespace

PumpHooks SYS_DefaultPumpHooks() { return {PumpWindowMessages, WindowSleep, ReadMonotonicClock}; }

void SYS_SetPumpHooks(const PumpHooks& hooks) {
  sPumpHooks.pumpMessages = hooks.pumpMessages ? hooks.pumpMessages : PumpWindowMessages;
  sPumpHooks.sleepMilliseconds = hooks.sleepMilliseconds ? hooks.sleepMilliseconds : WindowSleep;
  sPumpHooks.readClock = hooks.readClock ? hooks.readClock : ReadMonotonicClock;
}

void SYS_PumpMessages() { sPumpHooks.pumpMessages(); }
void SYS_SleepMilliseconds(int32_t ms) { sPumpHooks.sleepMilliseconds(ms); }
MonotonicTime SYS_ReadClock() { return sPumpHooks.readClock(); }
