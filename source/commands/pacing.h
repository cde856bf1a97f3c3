// The millisecond clock and the two waits: SleepMS (5) and FrameSleepMS (6).
//
// The clock counts milliseconds from SYS_StartClock (called by SYS_Init). Internally it is kept in
// 64 bits so that the waits never meet a wrap; `Clock` reports it as the 32-bit signed count that
// programs have always seen (which wraps after about 24.8 days of running).
//
// Both waits pump window messages and sleep in 1 ms steps, bracketed by the click latch
// (input_state.h), and stop early once the program is no longer running (the window was closed).
#pragma once

#include <cstdint>

#include "vm/value.h"

// Takes the clock origin (whole seconds of the monotonic clock) and resets the frame pacer.
void SYS_StartClock();
// Milliseconds since SYS_StartClock, 64-bit.
int64_t SYS_ClockMilliseconds();
// The same as the 32-bit signed count of `Clock` (wraps modulo 2^32).
int32_t SYS_ClockMilliseconds32();

Variable Clock(int32_t argc, Variable* args);
Variable SleepMS(int32_t argc, Variable* args);
Variable FrameSleepMS(int32_t argc, Variable* args);
