// The millisecond clock and the waits, driven by a fake clock: pacing arithmetic, the click latch
// around a wait, and the early stop when the window closes.
#include "commands/pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "command_call.h"
#include "commands/input_state.h"
#include "commands/syscmd.h"
#include "fake_clock.h"

namespace {

using cmdtest::Call;
using cmdtest::FakeClock;
using cmdtest::Result;

// The clock origin is taken at a whole second; the program's clock then reads nowMs - kOrigin.
constexpr int64_t kOrigin = 7'000'000;

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeClock::Install(kOrigin);
    SYS_Init();
    SYS_StartClock();
    SYS_InitInput();
  }
  void TearDown() override {
    SYS_Release();
    FakeClock::Uninstall();
  }
  static int64_t ProgramClock() { return FakeClock::nowMs - kOrigin; }
  // One frame: `workMs` of drawing, then FrameSleepMS(fps); returns its result.
  static double Frame(int64_t workMs, double fps) {
    FakeClock::nowMs += workMs;
    Result r(Call(FrameSleepMS, {fps}));
    EXPECT_EQ(r.v.type, NUM);
    return r.v.number;
  }
};

TEST_F(PacingTest, ClockCountsMillisecondsFromTheOriginAndWrapsAt32Bits) {
  FakeClock::nowMs = kOrigin + 2'500;
  EXPECT_TRUE(Result(Call(Clock, {})).IsNumber(2500));
  EXPECT_EQ(SYS_ClockMilliseconds(), 2500);
  FakeClock::nowMs = kOrigin + (int64_t{1} << 31);
  EXPECT_TRUE(Result(Call(Clock, {})).IsNumber(-2147483648.0));
  EXPECT_EQ(SYS_ClockMilliseconds(), int64_t{1} << 31);  // the waits see the true value
}

TEST_F(PacingTest, SleepRunsUntilTheTargetOneStepAtATime) {
  struct Case {
    cmdtest::Arg ms;
    int32_t steps;
  };
  const Case cases[] = {
      {0, 1},  // a zero wait still dispatches once and sleeps 1 ms
      {-5, 1},
      {std::nan(""), 1},
      {"3", 3},
      {20.9, 20},
  };
  for (const Case& c : cases) {
    FakeClock::pumps = 0;
    FakeClock::sleptMs = 0;
    int64_t before = ProgramClock();
    Result r(Call(SleepMS, {c.ms}));
    EXPECT_TRUE(r.IsUnset());
    EXPECT_EQ(FakeClock::pumps, c.steps);
    EXPECT_EQ(FakeClock::sleptMs, c.steps);
    EXPECT_EQ(ProgramClock() - before, c.steps);
  }
}

TEST_F(PacingTest, SleepEndsWhenTheClockRunsBackwards) {
  FakeClock::nowMs = kOrigin + 100;
  FakeClock::onPump = [](int32_t pump) {
    if (pump == 3) FakeClock::nowMs = kOrigin + 10;
  };
  Result r(Call(SleepMS, {1000}));
  EXPECT_EQ(FakeClock::pumps, 3);
}

TEST_F(PacingTest, ClosingTheWindowEndsEveryWaitAfterItsCurrentStep) {
  FakeClock::onPump = [](int32_t pump) {
    if (pump == 4) SYS_TerminateProgram();
  };
  Result sleep(Call(SleepMS, {1e12}));
  EXPECT_EQ(FakeClock::pumps, 4);
  // Once closed, a later wait runs its one mandatory step and returns.
  Result frame(Call(FrameSleepMS, {1}));
  EXPECT_EQ(FakeClock::pumps, 5);
  Result again(Call(SleepMS, {5000}));
  EXPECT_EQ(FakeClock::pumps, 6);
}

TEST_F(PacingTest, ClickDuringASleepIsSeenAfterItAndClearedByTheNextWait) {
  SYS_KeyChar('q');
  SYS_MouseWheel(2);
  FakeClock::onPump = [](int32_t pump) {
    if (pump == 2) SYS_MouseDown(0);
    if (pump == 4) SYS_MouseUp(0);
  };
  Result first(Call(SleepMS, {10}));
  EXPECT_EQ(SYS_MouseButtonSlot(0), 1);
  EXPECT_EQ(SYS_RingCount(), 0);                   // the ring was emptied before the wait
  EXPECT_EQ(SYS_MouseButtonSlot(kWheelSlot), 0);   // and the wheel reset
  FakeClock::onPump = nullptr;
  Result second(Call(SleepMS, {10}));
  EXPECT_EQ(SYS_MouseButtonSlot(0), 0);
}

TEST_F(PacingTest, FramePacerKeepsAFixedPeriodWhenFramesAreShort) {
  FakeClock::nowMs = kOrigin + 500;
  EXPECT_EQ(Frame(0, 60), 0);  // the first call finds the schedule lost and starts it
  int64_t start = ProgramClock() - 1;  // it waited its one step
  for (int frame = 1; frame <= 10; ++frame) {
    EXPECT_EQ(Frame(5, 60), 1) << frame;
    EXPECT_EQ(ProgramClock(), start + 16 * frame) << frame;
  }
}

TEST_F(PacingTest, FramePacerScheduleIgnoresWakeUpDelays) {
  FakeClock::nowMs = kOrigin + 500;
  Frame(0, 50);  // period 20
  FakeClock::sleepStepMs = 3;  // every 1 ms sleep oversleeps to 3 ms
  std::vector<int64_t> wakes;
  for (int frame = 0; frame < 6; ++frame) {
    Frame(2, 50);
    wakes.push_back(ProgramClock());
  }
  // Wakes land on the first 3 ms step at or after each 20 ms slot; the slots do not drift.
  for (size_t i = 0; i < wakes.size(); ++i) {
    int64_t slot = 503 + 20 * static_cast<int64_t>(i + 1) - 3;  // schedule started at 500
    EXPECT_GE(wakes[i], slot) << i;
    EXPECT_LT(wakes[i], slot + 3 + 2) << i;
  }
}

TEST_F(PacingTest, FramePacerReportsAtLeastEveryFourthLateFrame) {
  FakeClock::nowMs = kOrigin + 500;
  EXPECT_EQ(Frame(0, 60), 0);  // late (schedule lost): one skipped frame counted
  EXPECT_EQ(Frame(5, 60), 1);
  // Frames of 20 ms against a 16 ms period: all late from here on.
  std::vector<double> results;
  for (int i = 0; i < 7; ++i) results.push_back(Frame(20, 60));
  EXPECT_EQ(results, (std::vector<double>{0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(PacingTest, FramePacerRestartsAfterAStallWithoutCatchUpBurst) {
  FakeClock::nowMs = kOrigin + 500;
  Frame(0, 60);
  for (int i = 0; i < 3; ++i) Frame(5, 60);
  EXPECT_EQ(Frame(161 + 16, 60), 0);  // more than ten periods behind: schedule lost
  int64_t restart = ProgramClock() - 1;
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_EQ(Frame(5, 60), 1) << frame;
    EXPECT_EQ(ProgramClock(), restart + 16 * frame) << frame;
  }
}

TEST_F(PacingTest, FramePacerTakesAnyRateWithoutHanging) {
  FakeClock::nowMs = kOrigin + 500;
  struct Case {
    double fps;
    int64_t period;
  };
  const Case cases[] = {{0, 1000}, {-30, 1000}, {std::nan(""), 1000}, {2.9, 500}, {5000, 0},
                        {std::numeric_limits<double>::infinity(), 0}};
  for (const Case& c : cases) {
    Frame(0, c.fps);  // may restart the schedule
    int64_t before = ProgramClock();
    Frame(0, c.fps);
    EXPECT_LE(ProgramClock() - before, c.period + 1) << c.fps;
    EXPECT_GE(ProgramClock() - before, 1) << c.fps;
  }
}

}  // namespace
