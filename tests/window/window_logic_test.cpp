// Window modes and sizes, mouse mapping, resize adoption, wheel notches and presentation pacing.
#include "window/window_logic.h"

#include <gtest/gtest.h>

#include <limits>

using namespace renv::win;

namespace {

struct LayoutCase {
  int32_t w, h, fullScreen, scale, minW, minH;
  WindowMode mode;
  int32_t clientW, clientH, minClientW, minClientH;
  double scaleX, scaleY;
};

TEST(WindowLayout, ModesAndSizes) {
  const LayoutCase cases[] = {
      // scaled: client = size * scale, no minimum
      {320, 200, 0, 2, 64, 48, WindowMode::kScaled, 640, 400, 0, 0, 0.5, 0.5},
      {320, 240, 0, 3, 320, 240, WindowMode::kScaled, 960, 720, 0, 0, 1.0 / 3, 1.0 / 3},
      // scale 0: resizable with the given minimum
      {320, 240, 0, 0, 64, 48, WindowMode::kResizable, 320, 240, 64, 48, 1.0, 1.0},
      // full screen ignores scale and takes the display size
      {640, 480, 1, 5, 64, 48, WindowMode::kFullScreen, 1920, 1080, 0, 0, 640.0 / 1920,
       480.0 / 1080},
      {640, 480, -7, 0, 64, 48, WindowMode::kFullScreen, 1920, 1080, 0, 0, 640.0 / 1920,
       480.0 / 1080},
  };
  for (const LayoutCase& c : cases) {
    WindowLayout l = ComputeLayout(c.w, c.h, c.fullScreen, c.scale, c.minW, c.minH, 1920, 1080);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fs " << c.fullScreen << " scale "
                                    << c.scale);
    EXPECT_EQ(l.mode, c.mode);
    EXPECT_EQ(l.virtualWidth, c.w);
    EXPECT_EQ(l.virtualHeight, c.h);
    EXPECT_EQ(l.clientWidth, c.clientW);
    EXPECT_EQ(l.clientHeight, c.clientH);
    EXPECT_EQ(l.minClientWidth, c.minClientW);
    EXPECT_EQ(l.minClientHeight, c.minClientH);
    EXPECT_DOUBLE_EQ(l.scaleX, c.scaleX);
    EXPECT_DOUBLE_EQ(l.scaleY, c.scaleY);
  }
}

TEST(WindowLayout, HugeSizesSaturateAndZeroDisplayStaysFinite) {
  WindowLayout l = ComputeLayout(100000, 100000, 0, 100000, 64, 48, 800, 600);
  EXPECT_EQ(l.clientWidth, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(l.clientHeight, std::numeric_limits<int32_t>::max());
  WindowLayout f = ComputeLayout(640, 480, 1, 1, 64, 48, 0, 0);
  EXPECT_EQ(f.clientWidth, 1);
  EXPECT_EQ(f.clientHeight, 1);
  EXPECT_DOUBLE_EQ(f.scaleX, 640.0);
}

TEST(WindowLayout, MinimumSizeOfAResizableWindowStaysWithinTheArea) {
  struct Case {
    int32_t fullScreen, scale, minW, minH, areaW, areaH;
    int32_t minClientW, minClientH;
  };
  const Case cases[] = {
      {0, 0, 32768, 32768, 1280, 1000, 1280, 1000},   // past X's limit: the area
      {0, 0, 20000, 300, 1280, 1000, 1280, 300},      // each side on its own
      {0, 0, 640, 480, 1280, 1000, 640, 480},         // within the area: unchanged
      {0, 0, 640, 480, 0, -5, 1, 1},                  // unknown area: no minimum to speak of
      {0, 1, 32768, 32768, 1280, 1000, 0, 0},         // scaled and full-screen windows have none
      {1, 0, 32768, 32768, 1280, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    WindowLayout l = ComputeLayout(100, 100, c.fullScreen, c.scale, c.minW, c.minH, 1280, 1024);
    ClampMinimumToArea(l, c.areaW, c.areaH);
    EXPECT_EQ(l.minClientWidth, c.minClientW) << c.minW << " in " << c.areaW;
    EXPECT_EQ(l.minClientHeight, c.minClientH) << c.minH << " in " << c.areaH;
    EXPECT_EQ(l.clientWidth, c.fullScreen ? 1280 : 100);  // the client size is not the clamp's
  }
}

TEST(WindowLayout, CentringTruncatesEachHalf) {
  int32_t x, y;
  CentreIn({0, 0, 1920, 1080}, 640, 400, &x, &y);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 340);
  // Odd sizes: each half truncates on its own (left + 1001/2 - 641/2 = 10 + 500 - 320).
  CentreIn({10, 30, 1001, 701}, 641, 401, &x, &y);
  EXPECT_EQ(x, 190);
  EXPECT_EQ(y, 180);
  // A window larger than the area starts left of / above it.
  CentreIn({0, 0, 800, 600}, 1000, 700, &x, &y);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, -50);
}

TEST(MouseMapping, ScaledWindowDividesInIntegers) {
  MouseMapping m{false, 320, 200, 640, 400, 0.5, 0.5};
  const struct {
    int32_t cx, cy, x, y;
  } cases[] = {
      {101, 51, 50, 25},
      {0, 0, 0, 0},
      {639, 399, 319, 199},
      {-1, -3, 0, -1},          // truncation toward zero, not floor
      {-5, 65535, -2, 0},       // the y word 0xFFFF is -1 as a signed word
      {65536 + 10, 20, 5, 10},  // only the low 16 bits travel
  };
  for (const auto& c : cases) {
    Point p = MapMouse(m, c.cx, c.cy);
    EXPECT_EQ(p.x, c.x) << c.cx;
    EXPECT_EQ(p.y, c.y) << c.cy;
  }
}

TEST(MouseMapping, FullScreenMultipliesTheUnsignedWord) {
  WindowLayout l = ComputeLayout(640, 480, 1, 1, 64, 48, 1920, 1080);
  MouseMapping m{true, 640, 480, 1920, 1080, l.scaleX, l.scaleY};
  EXPECT_EQ(MapMouse(m, 1919, 1079).x, 639);
  EXPECT_EQ(MapMouse(m, 1919, 1079).y, 479);
  // 640/1920 rounds below 1/3, but 3 times it rounds to exactly 1.0 in double arithmetic.
  EXPECT_EQ(MapMouse(m, 3, 2).x, 1);
  // A negative coordinate is a large unsigned word in full screen.
  EXPECT_EQ(MapMouse(m, -1, 0).x, static_cast<int32_t>(65535 * l.scaleX));
}

TEST(MouseMapping, NonsenseSizesNeverTrap) {
  MouseMapping zero{false, 320, 200, 0, 0, 1.0, 1.0};
  EXPECT_EQ(MapMouse(zero, 100, 100).x, 0);
  MouseMapping huge{false, std::numeric_limits<int32_t>::max(), 48, 1, 48, 1.0, 1.0};
  EXPECT_EQ(MapMouse(huge, 32767, 0).x, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(MapMouse(huge, -32768, 0).x, std::numeric_limits<int32_t>::min());
}

TEST(WindowResize, AdoptsOnlyRealChanges) {
  EXPECT_TRUE(AdoptsClientSize(500, 300, 320, 240));
  EXPECT_TRUE(AdoptsClientSize(320, 241, 320, 240));
  EXPECT_FALSE(AdoptsClientSize(320, 240, 320, 240));
  EXPECT_FALSE(AdoptsClientSize(0, 0, 320, 240));
  EXPECT_FALSE(AdoptsClientSize(500, -1, 320, 240));
}

TEST(Wheel, NotchesTravelAsA16BitDelta) {
  EXPECT_EQ(WheelNotches(1), 1);
  EXPECT_EQ(WheelNotches(-1), -1);
  EXPECT_EQ(WheelNotches(3), 3);
  EXPECT_EQ(WheelNotches(273), 273);
  EXPECT_EQ(WheelNotches(274), 273);     // 32767 / 120
  EXPECT_EQ(WheelNotches(-1000), -273);  // -32768 / 120 truncated
  EXPECT_EQ(WheelNotches(std::numeric_limits<int32_t>::max()), 273);
}

TEST(PresentPacer, OnePresentationPerIntervalAndTheRestOwed) {
  PresentPacer p = MakePacer(50);  // 20 ms
  EXPECT_EQ(p.intervalNs, 20'000'000);
  EXPECT_TRUE(PacerWantsPresent(p, 1'000'000));  // the very first one always goes
  PacerPresented(p, 1'000'000);
  EXPECT_FALSE(PacerTakeOwed(p));
  EXPECT_FALSE(PacerWantsPresent(p, 5'000'000));
  EXPECT_FALSE(PacerWantsPresent(p, 20'999'999));
  EXPECT_TRUE(PacerTakeOwed(p));   // a pump shows the owed picture...
  EXPECT_FALSE(PacerTakeOwed(p));  // ...once
  EXPECT_TRUE(PacerWantsPresent(p, 21'000'000));
  PacerPresented(p, 21'000'000);
  // A clock that went backwards never blocks presentation.
  EXPECT_TRUE(PacerWantsPresent(p, 0));
}

TEST(PresentPacer, PumpsAtMostOncePerMillisecond) {
  PresentPacer p = MakePacer(60);
  PacerPumped(p, 10'000'000);
  EXPECT_FALSE(PacerWantsPump(p, 10'000'000));
  EXPECT_FALSE(PacerWantsPump(p, 10'999'999));
  EXPECT_TRUE(PacerWantsPump(p, 11'000'000));
  EXPECT_TRUE(PacerWantsPump(p, 9'000'000));  // clock went backwards
}

TEST(PresentPacer, UnknownRefreshRatesFallBackTo60Hz) {
  EXPECT_EQ(MakePacer(0).intervalNs, 1'000'000'000 / 60);
  EXPECT_EQ(MakePacer(-5).intervalNs, 1'000'000'000 / 60);
  EXPECT_EQ(MakePacer(100000).intervalNs, 1'000'000'000 / 60);
  EXPECT_EQ(MakePacer(144).intervalNs, 1'000'000'000 / 144);
}

}  // namespace
