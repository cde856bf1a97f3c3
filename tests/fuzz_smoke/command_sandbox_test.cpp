// The fuzz sandbox's waits: a 1 ms sleep moves the clock a whole second, and a run that keeps
// pumping messages (window line input, which no key reaches under the fuzzer) is ended after its
// budget, which starts over with the next input.
#include <gtest/gtest.h>

#include "command_sandbox.h"
#include "commands/pump.h"
#include "commands/syscmd.h"

namespace {

constexpr int kPumpBudget = 20000;

TEST(CommandSandbox, SleepsTakeNoTimeAndEndlessPumpingEndsTheRun) {
  renv::fuzz::PrepareCommandSandbox();
  for (int run = 0; run < 2; ++run) {
    SYS_Init();
    MonotonicTime before = SYS_ReadClock();
    SYS_SleepMilliseconds(1);
    MonotonicTime after = SYS_ReadClock();
    EXPECT_EQ((after.seconds - before.seconds) * 1000 + (after.nanoseconds - before.nanoseconds) / 1000000, 1000);
    for (int i = 1; i < kPumpBudget; ++i) SYS_PumpMessages();
    EXPECT_EQ(SYS_IsRunning(), 1) << run;
    SYS_PumpMessages();
    EXPECT_EQ(SYS_IsRunning(), 0) << run;
    SYS_Release();
    renv::fuzz::CleanCommandSandbox();
  }
}

}  // namespace
