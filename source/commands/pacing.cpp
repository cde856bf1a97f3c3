// Millisecond clock, SleepMS and the fixed-rate frame pacer FrameSleepMS.
//
// The pacer's schedule advances from its own value (nextFrameTime += period), never from the time
// of waking, so period rounding and wake-up delays do not accumulate. A schedule more than ten
// periods away from now is "lost" and restarts at now, so a stall is followed by no burst of
// short catch-up frames.
#include "commands/pacing.h"

#include "commands/command_args.h"
#include "commands/input_state.h"
#include "commands/pump.h"
#include "commands/run_state.h"
#include "commands/syscmd.h"
#include "vm/collector.h"

namespace {

SysPacingState& sPacing = gSys.pacing;

// One 1 ms step of a wait: dispatch messages, sleep, read the clock.
int64_t WaitStep() {
  SYS_PumpMessages();
  SYS_SleepMilliseconds(1);
  return SYS_ClockMilliseconds();
}

}  // namespace

void SYS_StartClock() {
  sPacing = SysPacingState{};
  sPacing.startSec = static_cast<int32_t>(SYS_ReadClock().seconds);
}

int64_t SYS_ClockMilliseconds() {
  MonotonicTime now = SYS_ReadClock();
  return (now.seconds - sPacing.startSec) * 1000 + now.nanoseconds / 1000000;
}

int32_t SYS_ClockMilliseconds32() {
  return static_cast<int32_t>(static_cast<uint32_t>(SYS_ClockMilliseconds()));
}

Variable Clock(int32_t, Variable*) { return NumberResult(SYS_ClockMilliseconds32()); }

Variable SleepMS(int32_t, Variable* args) {
  int64_t ms = IntArg(&args[0]);
  if (ms < 0) ms = 0;
  int64_t start = SYS_ClockMilliseconds();
  int64_t target = start + ms;
  SYS_PreWaitReset();
  GC();
  int64_t now;
  do {
    now = WaitStep();
  } while (now < target && now >= start && SYS_IsRunning());
  SYS_PostWaitLatch();
  return UnsetResult();
}

Variable FrameSleepMS(int32_t, Variable* args) {
  int32_t fps = IntArg(&args[0]);
  if (fps <= 0) fps = 1;
  int64_t period = 1000 / fps;
  int64_t now = SYS_ClockMilliseconds();

  int32_t result;
  int32_t late;
  int64_t drift = now - sPacing.nextFrameTime;
  if (drift > 10 * period || drift < -10 * period) {
    sPacing.nextFrameTime = now;
    result = 0;
    late = 1;
  } else {
    late = now >= sPacing.nextFrameTime ? 1 : 0;
    result = 1 - late;
  }
  sPacing.framesSkipped += late;
  if (sPacing.framesSkipped > 3) {
    sPacing.framesSkipped = 0;
    result = 1;  // at least every fourth late frame gets drawn
  }

  SYS_PreWaitReset();
  GC();
  do {
    now = WaitStep();
  } while (now < sPacing.nextFrameTime && SYS_IsRunning());
  sPacing.nextFrameTime += period;
  SYS_PostWaitLatch();
  return NumberResult(result);
}
