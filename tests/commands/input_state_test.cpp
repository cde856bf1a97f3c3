// The input state through its sinks: key flags, the character ring, buttons, wheel, full reset and
// the click latch around a wait.
#include "commands/input_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/syscmd.h"

namespace {

class InputStateTest : public ::testing::Test {
 protected:
  void SetUp() override { SYS_InitInput(); }

  static std::vector<int32_t> DrainRing() {
    std::vector<int32_t> codes;
    for (int32_t c; SYS_RingTake(&c);) codes.push_back(c);
    return codes;
  }
};

TEST_F(InputStateTest, RingKeepsTheNewest63CodesWhenOverfilled) {
  for (int32_t code = 1; code <= 64; ++code) SYS_KeyChar(code);
  EXPECT_EQ(SYS_RingCount(), 63);
  std::vector<int32_t> codes = DrainRing();
  ASSERT_EQ(codes.size(), 63u);
  EXPECT_EQ(codes.front(), 2);  // code 1 was dropped, not code 64
  EXPECT_EQ(codes.back(), 64);
  EXPECT_EQ(SYS_RingCount(), 0);
}

TEST_F(InputStateTest, RingIsFifoAcrossTheWrap) {
  // Push and take enough to move head and tail around the ring several times.
  for (int32_t round = 0; round < 5; ++round) {
    for (int32_t i = 0; i < 40; ++i) SYS_KeyChar(round * 100 + i);
    std::vector<int32_t> codes = DrainRing();
    ASSERT_EQ(codes.size(), 40u);
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(codes[i], round * 100 + i);
  }
  int32_t code = -1;
  EXPECT_FALSE(SYS_RingTake(&code));
  EXPECT_EQ(code, -1);
}

TEST_F(InputStateTest, ControlAndLargeCodesAreStoredAsGiven) {
  for (int32_t code : {8, 13, 127, 255, 70000, -3}) SYS_KeyChar(code);
  EXPECT_EQ(DrainRing(), (std::vector<int32_t>{8, 13, 127, 255, 70000, -3}));
}

TEST_F(InputStateTest, KeyFlagsFollowDownAndUpAndIgnoreOutOfRangeKeys) {
  SYS_KeyDown(65);
  SYS_KeyDown(0);
  SYS_KeyDown(255);
  EXPECT_EQ(SYS_KeyFlag(65), 1);
  EXPECT_EQ(SYS_KeyFlag(0), 1);
  EXPECT_EQ(SYS_KeyFlag(255), 1);
  SYS_KeyUp(65);
  EXPECT_EQ(SYS_KeyFlag(65), 0);
  for (int32_t key : {256, 300, -1, INT32_MIN, INT32_MAX}) {
    SYS_KeyDown(key);
    EXPECT_EQ(SYS_KeyFlag(key), 0) << key;
  }
  int32_t down = 0;
  for (int32_t k = 0; k < kKeyCount; ++k) down += SYS_KeyFlag(k);
  EXPECT_EQ(down, 2);  // keys 0 and 255 only: key 300 changed nothing
  SYS_ClearKeyFlag(255);
  SYS_ClearKeyFlag(1000);
  EXPECT_EQ(SYS_KeyFlag(255), 0);
}

TEST_F(InputStateTest, MouseSinksSetPositionButtonsAndWheel) {
  SYS_MouseMove(-5, 70000);
  EXPECT_EQ(SYS_MouseXPosition(), -5);
  EXPECT_EQ(SYS_MouseYPosition(), 70000);
  SYS_MouseDown(1);
  EXPECT_EQ(SYS_MouseButtonSlot(1), 1);
  EXPECT_EQ(SYS_MouseButtonSlot(0), 0);
  SYS_MouseUp(1);
  EXPECT_EQ(SYS_MouseButtonSlot(1), 0);
  SYS_MouseWheel(2);
  SYS_MouseWheel(-1);
  EXPECT_EQ(SYS_MouseButtonSlot(kWheelSlot), -1);  // replaced, not added
  // Buttons other than 0 and 1 never reach the state, not even the wheel slot.
  SYS_MouseDown(2);
  SYS_MouseDown(-1);
  SYS_MouseDown(99);
  EXPECT_EQ(SYS_MouseButtonSlot(kWheelSlot), -1);
  EXPECT_EQ(SYS_MouseButtonSlot(3), 0);
  EXPECT_EQ(SYS_MouseButtonSlot(-1), 0);
}

TEST_F(InputStateTest, FocusChangeResetsEverythingButThePosition) {
  SYS_MouseMove(10, 20);
  SYS_KeyDown(37);
  SYS_KeyChar('a');
  SYS_MouseDown(0);
  SYS_MouseDown(1);
  SYS_MouseWheel(3);
  for (int32_t active : {0, 1}) {
    SYS_WindowFocusChanged(active);
    EXPECT_EQ(SYS_KeyFlag(37), 0);
    EXPECT_EQ(SYS_RingCount(), 0);
    EXPECT_EQ(SYS_MouseButtonSlot(0), 0);
    EXPECT_EQ(SYS_MouseButtonSlot(1), 0);
    EXPECT_EQ(SYS_MouseButtonSlot(kWheelSlot), 0);
    EXPECT_EQ(SYS_MouseXPosition(), 10);
    EXPECT_EQ(SYS_MouseYPosition(), 20);
    // The latch slots were cleared too: a wait after the reset latches nothing.
    SYS_PreWaitReset();
    SYS_PostWaitLatch();
    EXPECT_EQ(SYS_MouseButtonSlot(0), 0);
    SYS_MouseDown(0);  // for the second round
  }
}

TEST_F(InputStateTest, ClickWithinAWaitIsLatchedUntilTheNextWait) {
  SYS_PreWaitReset();
  SYS_MouseDown(0);  // both inside the wait
  SYS_MouseUp(0);
  SYS_PostWaitLatch();
  EXPECT_EQ(SYS_MouseButtonSlot(0), 1);  // seen as down after the wait
  EXPECT_EQ(SYS_MouseButtonSlot(1), 0);

  SYS_PreWaitReset();  // the next wait clears the latched click
  EXPECT_EQ(SYS_MouseButtonSlot(0), 0);
  SYS_PostWaitLatch();
  EXPECT_EQ(SYS_MouseButtonSlot(0), 0);  // and it stays up
}

TEST_F(InputStateTest, HeldButtonStaysDownAcrossWaits) {
  SYS_PreWaitReset();
  SYS_MouseDown(1);
  SYS_PostWaitLatch();  // still held: down, latch slot cleared
  EXPECT_EQ(SYS_MouseButtonSlot(1), 1);
  SYS_PreWaitReset();   // the cleared latch leaves a held button down
  EXPECT_EQ(SYS_MouseButtonSlot(1), 1);
  SYS_PostWaitLatch();
  EXPECT_EQ(SYS_MouseButtonSlot(1), 1);
  SYS_PreWaitReset();
  SYS_MouseUp(1);       // released during a later wait, pressed in an earlier one
  SYS_PostWaitLatch();
  EXPECT_EQ(SYS_MouseButtonSlot(1), 0);
}

TEST_F(InputStateTest, PreWaitResetClearsWheelAndRingButNotKeys) {
  SYS_MouseWheel(4);
  SYS_KeyChar('x');
  SYS_KeyDown(90);
  SYS_PreWaitReset();
  EXPECT_EQ(SYS_MouseButtonSlot(kWheelSlot), 0);
  EXPECT_EQ(SYS_RingCount(), 0);
  EXPECT_EQ(SYS_KeyFlag(90), 1);
}

TEST_F(InputStateTest, ButtonsLatchIndependently) {
  SYS_PreWaitReset();
  SYS_MouseDown(0);
  SYS_MouseUp(0);
  SYS_MouseDown(1);  // held at the end of the wait
  SYS_PostWaitLatch();
  EXPECT_EQ(SYS_MouseButtonSlot(0), 1);
  EXPECT_EQ(SYS_MouseButtonSlot(1), 1);
  SYS_MouseUp(1);  // released between waits: reads up at once
  EXPECT_EQ(SYS_MouseButtonSlot(1), 0);
  SYS_PreWaitReset();
  EXPECT_EQ(SYS_MouseButtonSlot(0), 0);
}

}  // namespace
