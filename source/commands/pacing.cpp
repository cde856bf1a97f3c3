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
#include "commands/syscmd.h"
#include "vm/collector.h"

namespace {

int32_t sStartSec;
int64_t sNextFrameTime;  // clock value at which the current frame period ends
int32_t sFramesSkipped;  // late pacer calls since the last forced "on time"

// One 1 ms step of a wait: dispatch messages, sleep, read the clock.
int64_t WaitStep() {
  SYS_PumpMessages();
  SYS_SleepMilliseconds(1);
  return SYS_ClockMilliseconds();
}

}  // namespace

void SYS_StartClock() {
  sStartSec = static_cast<int32_t>(SYS_ReadClock().seconds);
  sNextFrameTime = 0;
  sFramesSkipped = 0;
}

int64_t SYS_ClockMilliseconds() {
  MonotonicTime now = SYS_ReadClock();
  return (now.seconds - sStartSec) * 1000 + now.nanoseconds / 1000000;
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
  int64_t drift = now - sNextFrameTime;
  if (drift > 10 * period || drift < -10 * period) {
    sNextFrameTime = now;
    result = 0;
    late = 1;
  } else {
    late = now >= sNextFrameTime ? 1 : 0;
    result = 1 - late;
  }
  sFramesSkipped += late;
  if (sFramesSkipped > 3) {
    sFramesSkipped = 0;
    result = 1;  // at least every fourth late frame gets drawn
  }

  SYS_PreWaitReset();
  GC();
  do {
    now = WaitStep();
  } while (now < sNextFrameTime && SYS_IsRunning());
  sNextFrameTime += period;
  SYS_PostWaitLatch();
  return NumberResult(result);
}
